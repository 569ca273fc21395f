/*
 * Drives the main window through an export to PDF and judges the result by the file on disk, the
 * dialogs met on the way and the counts the window shows. The usual course is to make a catalogue,
 * open it with WindowDriver, queue answers in a ModalScript and only then trigger the action,
 * because the dialogs are modal and must be answered while the job runs. After waitFinished(), the
 * script's failures are compared before the PDF is looked at. Page counts come first and text
 * last, as the text checks are skipped where pdftotext is missing.
 */
#include "cataloguefolder.h"
#include "largecatalogue.h"
#include "modalscript.h"
#include "openfiles.h"
#include "pdftext.h"
#include "printcommands.h"
#include "printsteps.h"
#include "sixtrains.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "windowdriver.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Either date the test may have run on, should midnight fall inside it.
bool hasDate(const QString &text, const QDate &before)
{
    // A run that starts at 23:59 and paints the page at 00:01 passes with either day: before is
    // taken when the test starts, today's date is read again here.
    return text.contains(before.toString(Qt::ISODate))
        || text.contains(QDate::currentDate().toString(Qt::ISODate));
}

} // namespace

// Export PDF: the file written as the table shows, a cancel or a refused folder, and rows
// committed elsewhere while it runs.
class TestPdfExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportPdf();
    void exportShowsTableAsShown();
    void exportCancelledLeavesNoFile_data();
    void exportCancelledLeavesNoFile();
    void exportToFolderNotWritable();
    void exportWithoutCatalogue();
    void commitElsewhereDuringExport();

private:
    QString path(const QString &name) const { return folder->filePath(name); }

    // Qt Test calls init() and cleanup() around each data row as well as each test, so no two rows
    // share this folder.
    CatalogueFolder folder;
    // Empty unless a test has taken write access from a folder; cleanup() reads it to know whether
    // there is a lock to undo.
    QString lockedFolder;
};

void TestPdfExport::init()
{
    QVERIFY(folder.begin());
}

void TestPdfExport::cleanup()
{
    // The unlocking is done here because cleanup() also runs after a failed or skipped test. The
    // immutable flag has to go before the permissions can be changed, and both before
    // folder.end(). The result of chattr is not looked at, since there is no flag to clear where
    // only the permission bits were changed.
    if (!lockedFolder.isEmpty()) {
        QProcess::execute("chattr", {"-i", lockedFolder});
        QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        lockedFolder.clear();
    }
    folder.end();
}

void TestPdfExport::exportPdf()
{
    const QDate today = QDate::currentDate();
    const QString catalogue = path("trains.db");
    makeCatalogue(catalogue, threeTrains());
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    const QString pdf = path("inventory.pdf");
    ModalScript script;
    FileDialogSeen dialog;
    // Title and mode are noted in dialog while the file dialog is up, for checking once it has
    // gone.
    script.chooseFile(pdf, &dialog);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished());
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(dialog.title, QString("Export PDF"));
    QCOMPARE(dialog.mode, QFileDialog::AcceptSave);
    QCOMPARE(pdfPageObjects(pdf), 1);
    // Nothing else left in the folder: no temporary file beside the PDF.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files),
             QStringList({"inventory.pdf", "trains.db"}));
    if (!havePdfToText())
        QSKIP("no pdftotext here: the PDF's pages counted only");
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QString text = pages.first();
    for (const char *expected :
         {"trains.db", "Reporting Mark", "Road Number", "Cost", "Type", "Notes", "ATSF", "Boxcar",
          "-1", "Hopper", "grün", "BN", "Page 1 of 1"})
        QVERIFY2(text.contains(expected), qPrintable(expected + (" not in:\n" + text)));
    // The totals as the window shows them.
    QVERIFY(text.contains("Total Number of Trains: " + driver.count()));
    QVERIFY(text.contains("Total Cost: " + driver.cost()));
    // The PDF is compared with the window, and the window with a fixed sum, so the two cannot
    // agree on a wrong total unnoticed.
    QCOMPARE(driver.cost(), QString("$65585"));
    QVERIFY(hasDate(text, today));
}

void TestPdfExport::exportShowsTableAsShown()
{
    // Sorted up by Road Number, and only what the find field finds.
    const QString catalogue = path("six.db");
    makeCatalogue(catalogue, sixTrains());
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    QHeaderView *header = driver.table()->horizontalHeader();
    // Section 1 is Road Number. The click lands five pixels in from the section's left edge, in
    // the viewport's own coordinates, so it holds for a scrolled header too.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QTest::keyClicks(driver.find<QLineEdit>("findField"), "up");
    // Waited for, as the table need not be filtered the moment the last key is sent.
    QTRY_COMPARE(driver.model()->rowCount(), 3);
    // Row 0 must hold the lowest number found: this shows that the sorting is in force before the
    // export relies on it.
    QCOMPARE(driver.model()->index(0, 1).data().toString(), QString("7"));
    const QString pdf = path("found.pdf");
    ModalScript script;
    script.chooseFile(pdf);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished());
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(pdfPageObjects(pdf), 1);
    if (!havePdfToText())
        QSKIP("no pdftotext here: the PDF's pages counted only");
    const QString text = pdfPages(pdf).join(QString());
    // Road numbers 7, 9 and 40217, told apart by their notes.
    const int first = text.indexOf("red");
    const int second = text.indexOf("Köln");
    const int third = text.indexOf("GÜTERWAGEN");
    // One test against 0 is enough for all three: a missing second text gives -1 and fails first <
    // second, and a missing third fails second < third.
    QVERIFY2(first >= 0 && first < second && second < third, qPrintable(text));
    for (const char *notFound : {"Hopper", "Reefer", "Tank", "BNSF", "blue"})
        QVERIFY2(!text.contains(notFound), notFound);
    // The file's totals, as under the table, and how many of its records are listed.
    QVERIFY(text.contains("Total Number of Trains: 6"));
    QVERIFY(text.contains("Total Cost: $66175"));
    QVERIFY(text.contains("Listed: 3 of 6 records"));
}

void TestPdfExport::exportCancelledLeavesNoFile_data()
{
    // Empty means that no file is there beforehand; the test creates one only for a value that is
    // not empty.
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("replacing a file") << QByteArray("an older inventory");
}

void TestPdfExport::exportCancelledLeavesNoFile()
{
    QFETCH(QByteArray, before);
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    const QString pdf = path("inventory.pdf");
    if (!before.isEmpty()) {
        // The file is closed, and its bytes written out, when this block ends, before the export
        // can touch it.
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    ModalScript script;
    // The step after the file dialog meets the export's progress, which is why the catalogue is a
    // large one.
    script.chooseFile(pdf).then(pressCancel);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(QFile::exists(pdf), !before.isEmpty());
    QCOMPARE(contents(pdf), before);
    QStringList expected {"large.db"};
    // QDir lists by name unless told otherwise, so inventory.pdf belongs before large.db.
    if (!before.isEmpty())
        expected.prepend("inventory.pdf");
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), expected);
    // The window is its own again.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(driver.count(), QString::number(manyRows));
}

void TestPdfExport::exportToFolderNotWritable()
{
#ifndef Q_OS_UNIX
    QSKIP("a folder's read-only attribute does not keep files out of it on Windows");
#else
    const QString catalogue = path("trains.db");
    makeCatalogue(catalogue, threeTrains());
    QVERIFY(QDir(folder->path()).mkdir("locked"));
    // Noted before the lock is set, so that cleanup() undoes it even if a check further down
    // fails.
    lockedFolder = path("locked");
    // Root writes past permission bits: the folder is made immutable instead.
    if (geteuid() == 0) {
        // The result is the exit code of chattr, or a negative number if it could not be started;
        // either way the test is skipped.
        if (QProcess::execute("chattr", {"+i", lockedFolder}) != 0)
            QSKIP("this file system keeps no immutable flag");
    } else
        QVERIFY(QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner));
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    const QString pdf = lockedFolder + "/inventory.pdf";
    ModalScript script;
    BoxSeen box;
    script.chooseFile(pdf).then(noteBox(&box, QMessageBox::Ok));
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished());
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(box.title, QString("ERROR"));
    QVERIFY2(box.text.startsWith("Could not write " + QDir::toNativeSeparators(pdf) + ": "),
             qPrintable(box.text));
    // The lock takes away writing only, so the folder can still be listed.
    QCOMPARE(QDir(lockedFolder).entryList(QDir::Files), QStringList());
#endif
}

void TestPdfExport::exportWithoutCatalogue()
{
    // Without a catalogue there is nothing to list, and nothing asks for a file.
    WindowDriver driver;
    // No step is queued: the script is there only to record modal windows, and must have none.
    ModalScript quiet;
    driver.trigger("actionExport_PDF");
    driver.trigger("actionPrint");
    // Lets posted events run, so that a dialog opened by a queued call would be noticed as well.
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());
}

void TestPdfExport::commitElsewhereDuringExport()
{
    // Another program commits while the pages are painted: the table follows once the PDF
    // is done, so the PDF is whole, of the table as it was.
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    const QString pdf = path("inventory.pdf");
    ModalScript script;
    // The reference stays good for as long as the step can run, because catalogue is declared
    // before script and so outlives it.
    script.chooseFile(pdf).then([&catalogue](QWidget *window) {
        letRun(window);
        // QVERIFY would return from the lambda alone, so the failure is handed to the script,
        // whose failures() the test compares.
        if (!SqliteFile(catalogue).exec("DELETE FROM Trains WHERE train_id = 1"))
            ModalScript::stepFailed(window, "the other program could not write");
    });
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    // The last step can be over while the job still paints, so the PDF is read only after the
    // progress has gone.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(script.unexpected(), 0);
    QVERIFY(pdfPageObjects(pdf) > 100);
    QTRY_COMPARE(driver.count(), QString::number(manyRows - 1));
}

QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
