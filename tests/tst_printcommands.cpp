#include "cataloguefolder.h"
#include "largecatalogue.h"
#include "modalscript.h"
#include "pdftext.h"
#include "printcommands.h"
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

// Enough rows for the progress dialog and for hundreds of pages, many steps after it shows.
constexpr int manyRows = 20000;
static_assert(manyRows > 10 * PrintCommands::rowsWithoutProgress, "too few rows for steps");

// A ModalScript step: Cancel on the inventory's progress dialog once it shows.
void pressCancel(QWidget *window)
{
    auto *progress = qobject_cast<QProgressDialog *>(window);
    if (!progress || progress->objectName() != "inventoryProgress")
        return ModalScript::stepFailed(
            window, "expected the progress dialog, saw " + ModalScript::describe(window));
    auto *cancel = progress->findChild<QPushButton *>();
    if (!cancel || cancel->text() != "Cancel")
        return ModalScript::stepFailed(window, "no Cancel button");
    cancel->click();
}

// A ModalScript step: the inventory's progress dialog, left to run to its end.
void letRun(QWidget *window)
{
    if (window->objectName() != "inventoryProgress")
        ModalScript::stepFailed(
            window, "expected the progress dialog, saw " + ModalScript::describe(window));
}

// A ModalScript step: the preview's Print pressed; its print dialog is the next step's.
void pressPreviewPrint(QWidget *window)
{
    auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
    if (!preview)
        return ModalScript::stepFailed(window, "expected the print preview");
    const QList<QAction *> actions = preview->findChildren<QAction *>();
    const auto print = std::find_if(actions.begin(), actions.end(), [](QAction *action) {
        return action->text() == QPrintPreviewDialog::tr("Print");
    });
    if (print == actions.end())
        return ModalScript::stepFailed(window, "the preview has no Print");
    // Its print dialog comes up inside the trigger: the next step answers it.
    QMetaObject::invokeMethod((*print), &QAction::trigger, Qt::QueuedConnection);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Either date the test may have run on, should midnight fall inside it.
bool hasDate(const QString &text, const QDate &before)
{
    return text.contains(before.toString(Qt::ISODate))
        || text.contains(QDate::currentDate().toString(Qt::ISODate));
}

} // namespace

// File > Print… and File > Export PDF… in the real window, their dialogs answered.
class TestPrintCommands : public QObject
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
    void printShowsPreview();
    void printPreviewCancelled();
    void printFromPreviewToPdf();
    void previewShowsFirstPages();
    void commitElsewhereDuringExport();
    void closeDuringExport_data();
    void closeDuringExport();
    void closeDuringPrint_data();
    void closeDuringPrint();

private:
    QString path(const QString &name) const { return folder->filePath(name); }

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

void TestPrintCommands::exportPdf()
{
    const QDate today = QDate::currentDate();
    const QString catalogue = path("trains.db");
    makeCatalogue(catalogue, threeTrains());
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    const QString pdf = path("inventory.pdf");
    ModalScript script;
    FileDialogSeen dialog;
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
    QCOMPARE(driver.cost(), QString("$65585"));
    QVERIFY(hasDate(text, today));
}

void TestPrintCommands::exportShowsTableAsShown()
{
    // Sorted up by Road Number, and only what the find field finds.
    const QString catalogue = path("six.db");
    makeCatalogue(catalogue, sixTrains());
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    QHeaderView *header = driver.table()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QTest::keyClicks(driver.find<QLineEdit>("findField"), "up");
    QTRY_COMPARE(driver.model()->rowCount(), 3);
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
    QVERIFY2(first >= 0 && first < second && second < third, qPrintable(text));
    for (const char *notFound : {"Hopper", "Reefer", "Tank", "BNSF", "blue"})
        QVERIFY2(!text.contains(notFound), notFound);
    // The file's totals, as under the table, and how many of its records are listed.
    QVERIFY(text.contains("Total Number of Trains: 6"));
    QVERIFY(text.contains("Total Cost: $66175"));
    QVERIFY(text.contains("Listed: 3 of 6 records"));
}

void TestPrintCommands::exportCancelledLeavesNoFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("replacing a file") << QByteArray("an older inventory");
}

void TestPrintCommands::exportCancelledLeavesNoFile()
{
    QFETCH(QByteArray, before);
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    const QString pdf = path("inventory.pdf");
    if (!before.isEmpty()) {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    ModalScript script;
    script.chooseFile(pdf).then(pressCancel);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(QFile::exists(pdf), !before.isEmpty());
    QCOMPARE(contents(pdf), before);
    QStringList expected {"large.db"};
    if (!before.isEmpty())
        expected.prepend("inventory.pdf");
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), expected);
    // The window is its own again.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(driver.count(), QString::number(manyRows));
}

void TestPrintCommands::exportToFolderNotWritable()
{
#ifndef Q_OS_UNIX
    QSKIP("a folder's read-only attribute does not keep files out of it on Windows");
#else
    const QString catalogue = path("trains.db");
    makeCatalogue(catalogue, threeTrains());
    QVERIFY(QDir(folder->path()).mkdir("locked"));
    lockedFolder = path("locked");
    // Root writes past permission bits: the folder is made immutable instead.
    if (geteuid() == 0) {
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
    QCOMPARE(QDir(lockedFolder).entryList(QDir::Files), QStringList());
#endif
}

void TestPrintCommands::exportWithoutCatalogue()
{
    // Without a catalogue there is nothing to list, and nothing asks for a file.
    WindowDriver driver;
    ModalScript quiet;
    driver.trigger("actionExport_PDF");
    driver.trigger("actionPrint");
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());
}

void TestPrintCommands::printShowsPreview()
{
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, 300);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    QCOMPARE(driver.find<QAction>("actionPrint")->shortcut(), QKeySequence(QKeySequence::Print));
    int previewPages = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize::PageSizeId paper = QPageSize::Custom;
    ModalScript script;
    script.then([&](QWidget *window) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
        if (!preview)
            return ModalScript::stepFailed(
                window, "expected the print preview, saw " + ModalScript::describe(window));
        previewPages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
        paper = preview->printer()->pageLayout().pageSize().id();
        orientation = preview->printer()->pageLayout().orientation();
        preview->reject();
    });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished());
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(orientation, QPageLayout::Landscape);
    QVERIFY(previewPages > 2);
    // On the same paper, as many pages as the same table gives in a PDF.
    const QPageSize::PageSizeId pdfPaper
        = QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                     : QPageSize::A4;
    if (paper != pdfPaper)
        QSKIP("the printer's paper is not the PDF's");
    const QString pdf = path("inventory.pdf");
    script.chooseFile(pdf);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished());
    QCOMPARE(previewPages, pdfPageObjects(pdf));
}

void TestPrintCommands::printPreviewCancelled()
{
    // Cancel while the preview is painted: the preview shows the pages painted so far, and
    // closes as usual.
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    int previewPages = -1;
    ModalScript script;
    script.then(pressCancel).then([&](QWidget *window) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
        if (!preview)
            return ModalScript::stepFailed(
                window, "expected the print preview, saw " + ModalScript::describe(window));
        previewPages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
        preview->reject();
    });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(script.unexpected(), 0);
    // 20,000 rows fill hundreds of pages; the cancel came before they were all painted.
    QVERIFY(previewPages >= 0);
    QVERIFY2(previewPages < 100, qPrintable(QString::number(previewPages)));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestPrintCommands::printFromPreviewToPdf()
{
    // Without a printer Qt prints to a PDF file, which shows what the preview's Print paints.
    if (QPrinter().outputFormat() != QPrinter::PdfFormat)
        QSKIP("a printer is installed here: its own dialog would come up");
    const QString catalogue = path("trains.db");
    makeCatalogue(catalogue, threeTrains());
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    const QString pdf = path("printed.pdf");
    ModalScript script;
    script.then(pressPreviewPrint).then([&pdf](QWidget *window) {
        // Qt's own print dialog printing to a file (Linux), or a file dialog for the PDF
        // (Windows): the file named in its field.
        auto *dialog = qobject_cast<QDialog *>(window);
        auto *fileDialog = qobject_cast<QFileDialog *>(window);
        auto *name = window->findChild<QLineEdit *>(fileDialog ? "fileNameEdit" : "filename");
        if (!dialog || !name)
            return ModalScript::stepFailed(
                window, "expected a print or file dialog, saw " + ModalScript::describe(window));
        if (fileDialog)
            fileDialog->setDirectory(QFileInfo(pdf).absolutePath());
        name->setText(QDir::toNativeSeparators(pdf));
        dialog->accept();
    });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished());
    QCOMPARE(script.failures(), QStringList());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(pdfPageObjects(pdf), 1);
    if (!havePdfToText())
        QSKIP("no pdftotext here: the PDF's pages counted only");
    const QString text = pdfPages(pdf).join(QString());
    QVERIFY(text.contains("Hopper"));
    QVERIFY(text.contains("Total Cost: $65585"));
    QVERIFY(text.contains("Page 1 of 1"));
}

void TestPrintCommands::previewShowsFirstPages()
{
    // The preview keeps each page it is given: it gets the first ones and says so, with the
    // count of them all that a PDF or a print has.
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    int previewPages = -1;
    QString note;
    ModalScript script;
    script.then(letRun).then([&](QWidget *window) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
        if (!preview)
            return ModalScript::stepFailed(
                window, "expected the print preview, saw " + ModalScript::describe(window));
        previewPages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
        const auto *label = preview->findChild<QLabel *>("previewNote");
        note = label && label->isVisibleTo(preview) ? label->text() : QString("(no note)");
        preview->reject();
    });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(previewPages, PrintCommands::previewPages);
    const QString pdf = path("inventory.pdf");
    script.chooseFile(pdf).then(letRun);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    const int pages = pdfPageObjects(pdf);
    QVERIFY2(pages > 100, qPrintable(QString::number(pages)));
    QCOMPARE(note,
             QString("Preview of the first 50 of %1 pages; Print prints them all")
                 .arg(QLocale().toString(pages)));
}

void TestPrintCommands::commitElsewhereDuringExport()
{
    // Another program commits while the pages are painted: the table follows once the PDF
    // is done, so the PDF is whole, of the table as it was.
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    const QString pdf = path("inventory.pdf");
    ModalScript script;
    script.chooseFile(pdf).then([&catalogue](QWidget *window) {
        letRun(window);
        if (!SqliteFile(catalogue).exec("DELETE FROM Trains WHERE train_id = 1"))
            ModalScript::stepFailed(window, "the other program could not write");
    });
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(script.unexpected(), 0);
    QVERIFY(pdfPageObjects(pdf) > 100);
    QTRY_COMPARE(driver.count(), QString::number(manyRows - 1));
}

void TestPrintCommands::closeDuringExport_data()
{
    QTest::addColumn<bool>("byKey");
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
    QFile older(pdf);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older inventory");
    older.close();
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    QWidget *window = driver.table()->window();
    BoxSeen question;
    ModalScript script;
    script.chooseFile(pdf)
        .then([byKey, window](QWidget *progress) {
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
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(contents(pdf), QByteArray("an older inventory"));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files),
                 QStringList({"inventory.pdf", "large.db"}));
    } else {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->isVisible());
        QVERIFY(pdfPageObjects(pdf) > 100);
    }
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
    QTest::newRow("window closed while the preview is painted") << false << "painting" << true;
    QTest::newRow("Ctrl+Q while the preview is painted") << true << "painting" << true;
    QTest::newRow("window closed with the preview shown") << false << "preview" << true;
    QTest::newRow("Ctrl+Q with the preview shown") << true << "preview" << true;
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
    if (during == "print dialog" && QPrinter().outputFormat() != QPrinter::PdfFormat)
        QSKIP("a printer is installed here: its own dialog would come up");
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    QWidget *window = driver.table()->window();
    auto isPreview = [](QWidget *shown) {
        if (!qobject_cast<QPrintPreviewDialog *>(shown))
            ModalScript::stepFailed(
                shown, "expected the print preview, saw " + ModalScript::describe(shown));
    };
    BoxSeen question;
    ModalScript script;
    const QString pdf = path("printed.pdf");
    if (during == "painting") {
        script.then([byKey, window](QWidget *progress) {
            if (progress->objectName() != "inventoryProgress")
                return ModalScript::stepFailed(progress, "expected the progress dialog");
            closeAfterStep(progress, window, byKey);
        });
    } else if (during == "preview") {
        script.then(letRun).then([isPreview, byKey, window](QWidget *preview) {
            isPreview(preview);
            closeAfterStep(preview, window, byKey);
        });
    } else {
        // Printing to a file, named: a print that went on would write it.
        script.then(letRun).then(pressPreviewPrint).then([&pdf, byKey, window](QWidget *dialog) {
            // Qt's own print dialog (Linux) or a file dialog for the PDF (Windows).
            auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
            auto *name = dialog->findChild<QLineEdit *>(fileDialog ? "fileNameEdit" : "filename");
            if (!name)
                return ModalScript::stepFailed(
                    dialog, "expected the print dialog, saw " + ModalScript::describe(dialog));
            name->setText(QDir::toNativeSeparators(pdf));
            closeAfterStep(dialog, window, byKey);
        });
    }
    script.then(noteBox(&question, cancel ? QMessageBox::Yes : QMessageBox::No));
    // Answered No, the preview is still there, and closes as usual.
    if (!cancel)
        script.then([isPreview](QWidget *preview) {
            isPreview(preview);
            static_cast<QDialog *>(preview)->reject();
        });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(question.title, QString("Print"));
    QCOMPARE(question.text, QString("Cancel the print and close Consistra?"));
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
