/*
 * Checks that the print preview and the exported PDF both take the paper size of the user's
 * locale. Each data row sets the default locale before the window opens, lets a queued script read
 * the page size from the modal preview's printer, then exports a PDF and finds its page box in the
 * raw bytes. The default locale is shared by the whole process, so it is put back after each row.
 */
#include "modalscript.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "windowdriver.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QtTest>

class TestLocalePaper : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void previewAndPdfOnLocalePaper_data();
    void previewAndPdfOnLocalePaper();
};

void TestLocalePaper::cleanup()
{
    QLocale::setDefault(QLocale::system());
}

void TestLocalePaper::previewAndPdfOnLocalePaper_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("paper");
    QTest::newRow("United States") << "en_US" << int(QPageSize::Letter);
    QTest::newRow("Canada") << "en_CA" << int(QPageSize::Letter);
    QTest::newRow("Germany") << "de_DE" << int(QPageSize::A4);
    QTest::newRow("United Kingdom") << "en_GB" << int(QPageSize::A4);
}

void TestLocalePaper::previewAndPdfOnLocalePaper()
{
    QFETCH(QString, locale);
    QFETCH(int, paper);

    QLocale::setDefault(QLocale(locale));
    QTemporaryDir folder;
    const QString three = folder.filePath("three.db");
    makeCatalogue(three, threeTrains());
    WindowDriver driver;
    QVERIFY(driver.open(three));

    // No page size has the id -1, so a run in which no preview opens fails the comparison below.
    int previewPaper = -1;
    ModalScript script;
    // Queued before the trigger, as a modal window can keep that call from returning until it is
    // closed.
    script.then([&](QWidget *window) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(window))
            previewPaper = preview->printer()->pageLayout().pageSize().id();
        window->close();
    });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished());
    QCOMPARE(previewPaper, paper);

    const QString pdf = folder.filePath("inventory.pdf");
    script.chooseFile(pdf);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished());
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // All of it: the PDF holds zero bytes, where a conversion of the whole array would stop.
    const QByteArray bytes = written.readAll();
    const QRegularExpressionMatch box
        = QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")
              .match(QString::fromLatin1(bytes.constData(), bytes.size()));
    QVERIFY(box.hasMatch());
    // Across: the long side is the width.
    const QSizeF points = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
    // Letter is 612 by 792 points, so en_US needs a box of about 792 by 612. Less than one point
    // of rounding is let through.
    QVERIFY2(qAbs(box.captured(1).toDouble() - points.height()) < 1
                 && qAbs(box.captured(2).toDouble() - points.width()) < 1,
             qPrintable(box.captured(0)));
}

QTEST_MAIN(TestLocalePaper)
#include "tst_localepaper.moc"
