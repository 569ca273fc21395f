#include "csvfiles.h"

#include "modalscript.h"
#include "windowdriver.h"

#include <QFile>
#include <QProgressDialog>
#include <QtTest>

namespace {

// Notes a progress dialog shown anywhere.
struct ProgressSeen : QObject
{
    bool shown = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        shown
            = shown || (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched));
        return false;
    }
};

} // namespace

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray longFile(int rows, const QByteArray &last)
{
    QByteArray bytes = "Reporting Mark,Road Number,Cost\r\n";
    for (int row = 1; row <= rows; ++row)
        bytes += "M" + QByteArray::number(row) + "," + QByteArray::number(row) + ","
            + QByteArray::number(row % 100) + "\r\n";
    return bytes + last;
}

void importCsv(WindowDriver &driver, const QString &path, BoxSeen *box, bool progress)
{
    // Whether a progress dialog came up, however briefly: a short file may be read before
    // the script looks at the windows.
    ProgressSeen seen;
    qApp->installEventFilter(&seen);
    ModalScript script;
    script.chooseFile(path).then([&script, box](QWidget *window) {
        // The progress dialog is left to run; the box after it is the next window.
        if (qobject_cast<QProgressDialog *>(window))
            script.then(noteBox(box, QMessageBox::Ok));
        else
            noteBox(box, QMessageBox::Ok)(window);
    });
    driver.trigger("actionImport_CSV");
    qApp->removeEventFilter(&seen);
    QVERIFY2(script.waitFinished(), qPrintable(script.failures().join("; ")));
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(seen.shown, progress);
}
