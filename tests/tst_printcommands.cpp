/*
 * Closes the main window while a print or a PDF export holds a modal window open, and checks that
 * the user is asked first and the answer obeyed. The data rows choose how the window is closed,
 * how the question is answered and, for a print, what is on screen at that moment. ModalScript
 * takes the queued steps in turn as modal windows come up: those of the job, then the question
 * and, after a No, the window that is back. What is left on disk and whether the main window is
 * still visible tell if the job ended or went on.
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

// The window closed while File > Print… or File > Export PDF… runs, their dialogs answered.
class TestPrintCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closeDuringExport_data();
    void closeDuringExport();
    void closeDuringPrint_data();
    void closeDuringPrint();

private:
    QString path(const QString &name) const { return folder->filePath(name); }

    // Begun and ended around each data row, so each row builds its large catalogue anew.
    CatalogueFolder folder;
    QString lockedFolder;
};

void TestPrintCommands::init()
{
    QVERIFY(folder.begin());
}

void TestPrintCommands::cleanup()
{
    if (!lockedFolder.isEmpty()) {
        QProcess::execute("chattr", {"-i", lockedFolder});
        QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        lockedFolder.clear();
    }
    folder.end();
}

void TestPrintCommands::closeDuringExport_data()
{
    // True closes the window with Ctrl+Q, false closes the window itself; closeAfterStep() is
    // handed the choice.
    QTest::addColumn<bool>("byKey");
    // The answer to the question: Yes when true, No when false.
    QTest::addColumn<bool>("cancel");
    QTest::newRow("window closed, job cancelled") << false << true;
    QTest::newRow("Ctrl+Q, job cancelled") << true << true;
    QTest::newRow("window closed, job goes on") << false << false;
}

void TestPrintCommands::closeDuringExport()
{
    QFETCH(bool, byKey);
    QFETCH(bool, cancel);
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    const QString pdf = path("inventory.pdf");
    // With a file already at the chosen path, a cancelled job has to leave its bytes as they were,
    // which says more than that no new file appeared.
    QFile older(pdf);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older inventory");
    // Closed by hand, as the object lives to the end of the test: the bytes must be on disk, and
    // the file not held open, when the job comes to replace it.
    older.close();
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    // The steps are given the modal window that is up, but it is this one, the main window, that
    // they close.
    QWidget *window = driver.table()->window();
    BoxSeen question;
    ModalScript script;
    script.chooseFile(pdf)
        .then([byKey, window](QWidget *progress) {
            // Returning here keeps the close from being tried over the wrong dialog; the script
            // then reports the step as failed.
            if (progress->objectName() != "inventoryProgress")
                return ModalScript::stepFailed(progress, "expected the progress dialog");
            closeAfterStep(progress, window, byKey);
        })
        .then(noteBox(&question, cancel ? QMessageBox::Yes : QMessageBox::No));
    // Not cancelled, the job shows its progress again.
    if (!cancel)
        script.then(letRun);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(question.title, QString("Export PDF"));
    QCOMPARE(question.text, QString("Cancel the PDF and close Consistra?"));
    if (cancel) {
        // The window goes only after the job has been given up, hence the wait. The older file is
        // compared after that, when nothing can still be writing to it.
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(contents(pdf), QByteArray("an older inventory"));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files),
                 QStringList({"inventory.pdf", "large.db"}));
    } else {
        // After a No the job runs to its end, and the PDF is complete only once the progress has
        // gone.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->isVisible());
        // This rules out both the older text, which has no pages, and a PDF cut short when the
        // window was asked to close.
        QVERIFY(pdfPageObjects(pdf) > 100);
    }
    // Gathered for the failure message, so that an unexpected window is named there and not merely
    // counted.
    QStringList seen;
    for (const ModalScript::Seen &window : script.seen())
        seen << window.className + " " + window.title + " " + window.text;
    QVERIFY2(script.unexpected() == 0, qPrintable(seen.join("; ")));
}

void TestPrintCommands::closeDuringPrint_data()
{
    QTest::addColumn<bool>("byKey");
    // What is up when the window is closed: the progress of the preview's pages, the
    // preview, or the print dialog of the preview's Print.
    QTest::addColumn<QString>("during");
    QTest::addColumn<bool>("cancel");
    // Qt Test turns a plain string literal into a QString, which is what the column "during" was
    // declared as.
    QTest::newRow("window closed while the preview is painted") << false << "painting" << true;
    QTest::newRow("Ctrl+Q while the preview is painted") << true << "painting" << true;
    QTest::newRow("window closed with the preview shown") << false << "preview" << true;
    QTest::newRow("Ctrl+Q with the preview shown") << true << "preview" << true;
    // The only row answered No. It needs one more step than the others, because the preview comes
    // back and has to be closed.
    QTest::newRow("window closed with the preview shown, No") << false << "preview" << false;
    QTest::newRow("Ctrl+Q in the preview's print dialog") << true << "print dialog" << true;
}

void TestPrintCommands::closeDuringPrint()
{
    // The print preview is modal as the progress is: the window's close and its Exit keys
    // ask whether to cancel the print, whether its pages are being painted or shown.
    QFETCH(bool, byKey);
    QFETCH(QString, during);
    QFETCH(bool, cancel);
    // Without a printer QPrinter falls back to PDF, and only then does a dialog with a file name
    // field come up. The other rows never open that dialog, so they run with a printer as well.
    if (during == "print dialog" && QPrinter().outputFormat() != QPrinter::PdfFormat)
        QSKIP("a printer is installed here: its own dialog would come up");
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    QWidget *window = driver.table()->window();
    // Shared by the steps that should meet the preview; any other window ends up among the
    // script's failures, with its description.
    auto isPreview = [](QWidget *shown) {
        if (!qobject_cast<QPrintPreviewDialog *>(shown))
            ModalScript::stepFailed(
                shown, "expected the print preview, saw " + ModalScript::describe(shown));
    };
    BoxSeen question;
    ModalScript script;
    const QString pdf = path("printed.pdf");
    if (during == "painting") {
        // Under the progress the preview is already up; after the Yes it goes with the window.
        script.letBe("printPreview");
        script.then([byKey, window](QWidget *progress) {
            if (progress->objectName() != "inventoryProgress")
                return ModalScript::stepFailed(progress, "expected the progress dialog");
            closeAfterStep(progress, window, byKey);
        });
    } else if (during == "preview") {
        // letRun takes the progress of the painting, and the step after it the preview that is
        // left.
        script.then(letRun).then([isPreview, byKey, window](QWidget *preview) {
            isPreview(preview);
            closeAfterStep(preview, window, byKey);
        });
    } else {
        // Printing to a file, named: a print that went on would write it.
        script.then(letRun).then(pressPreviewPrint).then([&pdf, byKey, window](QWidget *dialog) {
            // Qt's own print dialog (Linux) or a file dialog for the PDF (Windows).
            auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
            // The field is found by its object name, which differs between the two dialogs.
            auto *name = dialog->findChild<QLineEdit *>(fileDialog ? "fileNameEdit" : "filename");
            if (!name)
                return ModalScript::stepFailed(
                    dialog, "expected the print dialog, saw " + ModalScript::describe(dialog));
            // The name is filled in but the dialog is not accepted: the close comes while it is
            // still open, so no file may be there at the end.
            name->setText(QDir::toNativeSeparators(pdf));
            closeAfterStep(dialog, window, byKey);
        });
    }
    // Whatever was up, the question is the next window after the close, so this step is queued
    // once for all three cases.
    script.then(noteBox(&question, cancel ? QMessageBox::Yes : QMessageBox::No));
    // Answered No, the preview is still there, and closes as usual.
    if (!cancel)
        script.then([isPreview](QWidget *preview) {
            isPreview(preview);
            // Leaves the preview without printing, so that its modal loop ends while the main
            // window stays.
            static_cast<QDialog *>(preview)->reject();
        });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(question.title, QString("Print"));
    QCOMPARE(question.text, QString("Cancel the print and close Consistra?"));
    // The main window is judged only after the last modal window has gone. With Yes its closing
    // may come a little later still and is waited for; with No it must simply be there.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (cancel)
        QTRY_VERIFY(!window->isVisible());
    else
        QVERIFY(window->isVisible());
    QVERIFY(!QFile::exists(pdf));
    QStringList seen;
    for (const ModalScript::Seen &shown : script.seen())
        seen << shown.className + " " + shown.title + " " + shown.text;
    QVERIFY2(script.unexpected() == 0, qPrintable(seen.join("; ")));
}

QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
