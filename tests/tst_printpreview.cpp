/*
 * Opens the print preview from the main window, reads its pages, paper and note while it is up,
 * and compares them with a PDF of the same catalogue or checks the file the preview prints to.
 * What a step learns goes out through captured local variables, because the preview is closed
 * before the checks run. Two tests queue further steps on the same script for an export, which
 * works because waitFinished() has returned for the print by then. With a large catalogue the
 * progress of the painting is met first, so a step for it comes before the one for the preview.
 */
#include "cataloguefolder.h"
#include "largecatalogue.h"
#include "modalscript.h"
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

// Print: its preview, cancelled, printed to a PDF, and its first pages shown.
class TestPrintPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printShowsPreview();
    void printPreviewCancelled();
    void printFromPreviewToPdf();
    void previewShowsFirstPages();

private:
    QString path(const QString &name) const { return folder->filePath(name); }

    // Begun and ended around each test, so the equal file names in several tests do not meet.
    CatalogueFolder folder;
    QString lockedFolder;
};

void TestPrintPreview::init()
{
    QVERIFY(folder.begin());
}

void TestPrintPreview::cleanup()
{
    if (!lockedFolder.isEmpty()) {
        QProcess::execute("chattr", {"-i", lockedFolder});
        QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        lockedFolder.clear();
    }
    folder.end();
}

void TestPrintPreview::printShowsPreview()
{
    const QString catalogue = path("large.db");
    // 300 rows give more than two pages yet few enough for the preview to hold them all, so its
    // count can equal that of the PDF. previewShowsFirstPages() covers the case where it cannot.
    makeLargeCatalogue(catalogue, 300);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    QCOMPARE(driver.find<QAction>("actionPrint")->shortcut(), QKeySequence(QKeySequence::Print));
    // The starting values of the count and the orientation would fail the checks below, so a step
    // that read nothing cannot pass.
    int previewPages = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize::PageSizeId paper = QPageSize::Custom;
    ModalScript script;
    script.then([&](QWidget *window) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
        // The cast gives null for any other window, which is then reported by its description
        // instead of being used as a preview.
        if (!preview)
            return ModalScript::stepFailed(
                window, "expected the print preview, saw " + ModalScript::describe(window));
        previewPages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
        paper = preview->printer()->pageLayout().pageSize().id();
        orientation = preview->printer()->pageLayout().orientation();
        // Closes the preview without printing; left open, it would hold up the rest of the test.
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
    // Rows break onto pages according to the paper, so the two counts can be compared only when
    // both use Letter, or both A4. The skip leaves the checks above standing.
    if (paper != pdfPaper)
        QSKIP("the printer's paper is not the PDF's");
    const QString pdf = path("inventory.pdf");
    script.chooseFile(pdf);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished());
    QCOMPARE(previewPages, pdfPageObjects(pdf));
}

void TestPrintPreview::printPreviewCancelled()
{
    // Cancel while the preview is painted: the preview shows the pages painted so far, and
    // closes as usual.
    const QString catalogue = path("large.db");
    makeLargeCatalogue(catalogue, manyRows);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    // A value no preview can have: 0 pages is a fair result of a very early cancel, while -1 means
    // that the step never got to read the count.
    int previewPages = -1;
    ModalScript script;
    // pressCancel answers the progress, and the preview comes next, as cancelling the painting
    // does not cancel the preview.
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
    // The count is given in the message, since it depends on how far the painting had got when the
    // cancel came.
    QVERIFY2(previewPages < 100, qPrintable(QString::number(previewPages)));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestPrintPreview::printFromPreviewToPdf()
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
    // pressPreviewPrint takes the preview, and the following step the dialog opened from it.
    script.then(pressPreviewPrint).then([&pdf](QWidget *window) {
        // Qt's own print dialog printing to a file (Linux), or a file dialog for the PDF
        // (Windows): the file named in its field.
        auto *dialog = qobject_cast<QDialog *>(window);
        // Null for Qt's own print dialog; this decides which field is looked up and whether a
        // directory is set.
        auto *fileDialog = qobject_cast<QFileDialog *>(window);
        auto *name = window->findChild<QLineEdit *>(fileDialog ? "fileNameEdit" : "filename");
        if (!dialog || !name)
            return ModalScript::stepFailed(
                window, "expected a print or file dialog, saw " + ModalScript::describe(window));
        // Only the file dialog has a directory to set; the print dialog has to manage with the
        // full path in its field.
        if (fileDialog)
            fileDialog->setDirectory(QFileInfo(pdf).absolutePath());
        name->setText(QDir::toNativeSeparators(pdf));
        dialog->accept();
    });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished());
    QCOMPARE(script.failures(), QStringList());
    // No step closes the preview here, so it has to go by itself after the print, and the file is
    // read only then.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(pdfPageObjects(pdf), 1);
    if (!havePdfToText())
        QSKIP("no pdftotext here: the PDF's pages counted only");
    const QString text = pdfPages(pdf).join(QString());
    QVERIFY(text.contains("Hopper"));
    QVERIFY(text.contains("Total Cost: $65585"));
    QVERIFY(text.contains("Page 1 of 1"));
}

void TestPrintPreview::previewShowsFirstPages()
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
    // letRun leaves the painting alone, so that the preview reaches its full share of pages before
    // the next step counts them.
    script.then(letRun).then([&](QWidget *window) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
        if (!preview)
            return ModalScript::stepFailed(
                window, "expected the print preview, saw " + ModalScript::describe(window));
        previewPages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
        const auto *label = preview->findChild<QLabel *>("previewNote");
        // isVisibleTo() asks whether the label is shown along with the preview, so a label that
        // exists but was hidden counts as no note.
        note = label && label->isVisibleTo(preview) ? label->text() : QString("(no note)");
        preview->reject();
    });
    driver.trigger("actionPrint");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    // The note expected further down spells out 50, so a change of this constant has to be made
    // there too.
    QCOMPARE(previewPages, PrintCommands::previewPages);
    const QString pdf = path("inventory.pdf");
    // The total that the note speaks of is known only from a complete PDF, so the note is kept and
    // compared after this export.
    script.chooseFile(pdf).then(letRun);
    driver.trigger("actionExport_PDF");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    const int pages = pdfPageObjects(pdf);
    QVERIFY2(pages > 100, qPrintable(QString::number(pages)));
    // The number is written in the manner of the locale: 1234 pages would read "1,234" in US
    // English.
    QCOMPARE(note,
             QString("Preview of the first 50 of %1 pages; Print prints them all")
                 .arg(QLocale().toString(pages)));
}

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
