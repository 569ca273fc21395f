/*
 * Examines a PDF in two independent ways: pdfPages runs an external program and splits its output
 * into pages, while pdfPageObjects scans the raw bytes. The second therefore also works where
 * havePdfToText returns false, and can confirm the page count of the first.
 */
#include "pdftext.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cctype>

QStringList pdfPages(const QString &path, const QRectF &crop)
{
    QStringList arguments {"-enc", "UTF-8"};
    // A default QRectF is not valid, so without a crop the whole page is read.
    if (crop.isValid())
        arguments << "-x" << QString::number(qRound(crop.x())) << "-y"
                  << QString::number(qRound(crop.y())) << "-W"
                  << QString::number(qRound(crop.width())) << "-H"
                  << QString::number(qRound(crop.height()));
    arguments << path << "-";
    QProcess pdftotext;
    pdftotext.start("pdftotext", arguments);
    // waitForFinished also returns false when the program could not be started; the limit is two
    // minutes.
    if (!pdftotext.waitForFinished(120000) || pdftotext.exitStatus() != QProcess::NormalExit
        || pdftotext.exitCode() != 0) {
        qWarning() << "pdftotext failed on" << path << pdftotext.readAllStandardError();
        return {};
    }
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\f');
    // Each page ends with a form feed, the last one too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool havePdfToText()
{
#ifdef Q_OS_WIN
    return false;
#else
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
#endif
}

int pdfPageObjects(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    if (!pdf.startsWith("%PDF-") || !pdf.trimmed().endsWith("%%EOF"))
        return -1;
    // Page objects, not the /Pages tree above them.
    int pages = 0;
    for (int at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
        // The search text is 11 characters long, so at + 11 is the character after it. In "/Type
        // /Pages" that is the letter s and the match is skipped; a line break, space or slash
        // there counts as a page. At the end of the data a line break stands in.
        const char next = at + 11 < pdf.size() ? pdf.at(at + 11) : '\n';
        if (!std::isalpha(static_cast<unsigned char>(next)))
            ++pages;
    }
    return pages;
}
