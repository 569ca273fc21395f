#include "printcommands.h"

#include "errorbox.h"
#include "exitquestion.h"
#include "inventoryjob.h"
#include "jobprogress.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// Long enough to get work done, short enough that the window answers at once.
constexpr int stepMilliseconds = 25;

const QMarginsF pageMargins(15, 15, 15, 15);

// The paper the locale's country uses: Letter in the Americas' Letter countries and where
// US units are used, A4 everywhere else.
QPageSize usualPaper()
{
    const QLocale locale;
    static const QLocale::Country letter[]
        = {QLocale::UnitedStates, QLocale::Canada,   QLocale::Mexico,    QLocale::Philippines,
           QLocale::Chile,        QLocale::Colombia, QLocale::Venezuela, QLocale::Guatemala,
           QLocale::CostaRica,    QLocale::Panama,   QLocale::PuertoRico};
    const bool usesLetter = locale.measurementSystem() == QLocale::ImperialUSSystem
        || std::find(std::begin(letter), std::end(letter), locale.country()) != std::end(letter);
    return QPageSize(usesLetter ? QPageSize::Letter : QPageSize::A4);
}

QString figure(bool known, const QString &value)
{
    return known ? value : QString("not known");
}

} // namespace

PrintCommands::PrintCommands(QWidget *window, QAction *print, QAction *exportPdf, QTableView *table,
                             std::function<Totals()> totals)
    : QObject(window), window(window), table(table), totals(std::move(totals))
{
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, &PrintCommands::printInventory);
    connect(exportPdf, &QAction::triggered, this, &PrintCommands::exportPdf);
}

void PrintCommands::setCatalogue(const QString &fileName)
{
    catalogue = fileName;
}

void PrintCommands::printInventory()
{
    if (!table->model())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The locale's paper, as the PDF's, across, with its margins; the dialog may change it.
    printer.setPageLayout(
        QPageLayout(usualPaper(), QPageLayout::Landscape, pageMargins, QPageLayout::Millimeter));
    printer.setDocName(QFileInfo(catalogue).fileName());
    QPrintPreviewDialog preview(&printer, window);
    preview.setObjectName("printPreview");
    // Its own size shows a page too small to read.
    preview.resize(window->size());
    // Beneath the pages: how many of them the preview shows.
    QLabel note(&preview);
    note.setObjectName("previewNote");
    note.hide();
    preview.layout()->addWidget(&note);
    previewNote = &note;
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &PrintCommands::paintInventory);
    // The preview is a step of the print: the window's close and its Exit keys, which its
    // modality would drop, ask as they do while the pages are painted.
    ExitQuestion exitQuestion(window, "Print", "the print");
    connect(&exitQuestion, &ExitQuestion::cancelRequested, &preview, [&preview] {
        // The print dialog the preview opened goes first, unprinted.
        for (QDialog *dialog : preview.findChildren<QDialog *>())
            if (dialog->isVisible())
                dialog->reject();
        preview.reject();
    });
    preview.exec();
    previewNote = nullptr;
}

void PrintCommands::paintInventory(QPrinter *printer)
{
    const std::unique_ptr<InventoryJob> job = newJob(printer);
    // The preview keeps every page it is given: it gets the first ones, and says so.
    const bool preview = printer->paintEngine()->type() == QPaintEngine::Picture;
    if (preview)
        job->limitPages(previewPages);
    const bool done = run(*job, "Print");
    if (preview && previewNote)
        showPreviewNote(job->pagesToPaint(), job->pageCount());
    // A print job that was cancelled goes no further than the printer's queue; the preview's
    // own pages just stop where the painting stopped.
    if (!done && !preview)
        printer->abort();
}

void PrintCommands::showPreviewNote(int shown, int pages)
{
    const QLocale locale;
    previewNote->setVisible(pages > shown);
    previewNote->setText(QString("Preview of the first %1 of %2 pages; Print prints them all")
                             .arg(locale.toString(shown), locale.toString(pages)));
}

void PrintCommands::exportPdf()
{
    if (!table->model())
        return;
    QString suggested;
    if (!catalogue.isEmpty()) {
        const QFileInfo file(catalogue);
        suggested = file.dir().filePath(file.completeBaseName() + ".pdf");
    }
    const QString fileName = QFileDialog::getSaveFileName(window, "Export PDF", suggested,
                                                          "PDF files (*.pdf);;All files (*)");
    if (!fileName.isEmpty())
        writePdf(fileName);
}

bool PrintCommands::writePdf(const QString &fileName)
{
    // Written beside the chosen name and put in its place only once it is whole.
    QSaveFile file(fileName);
    // Unbuffered: a buffer's failed flush does not say why, and a write that fails does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        showError(QString("Could not write %1: %2")
                      .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    bool done = false;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(usualPaper(), QPageLayout::Landscape, pageMargins,
                                         QPageLayout::Millimeter));
        writer.setTitle("Inventory of " + QFileInfo(catalogue).fileName());
        writer.setCreator("Consistra");
        const std::unique_ptr<InventoryJob> job = newJob(&writer);
        job->watchOutput(&file, fileName);
        done = run(*job, "Export PDF");
    }
    if (!done) {
        file.cancelWriting();
        return false;
    }
    // A failed last write is told by the flush; the commit's close would forget why.
    if (!file.flush() || !file.commit()) {
        showError(QString("Could not write %1: %2")
                      .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    return true;
}

std::unique_ptr<InventoryJob> PrintCommands::newJob(QPagedPaintDevice *device) const
{
    // The columns in the order the table shows them, as wide as they are shown.
    QVector<int> columns;
    QVector<qreal> weights;
    const QHeaderView *header = table->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        columns << logical;
        weights << header->sectionSize(logical);
    }
    const Totals figures = totals();
    InventoryHeading heading;
    heading.catalogue = QDir::toNativeSeparators(catalogue);
    heading.date = QDate::currentDate();
    heading.totals << "Total Number of Trains: "
            + figure(figures.countKnown(), QString::number(figures.count()))
                   << "Total Cost: "
            + figure(figures.costKnown(),
                     QString("$%1").arg(QString::fromStdString(figures.cost().text())));
    heading.records = figures.countKnown() ? figures.count() : -1;
    return std::make_unique<InventoryJob>(table->model(), columns, weights, heading, device);
}

bool PrintCommands::run(InventoryJob &job, const QString &title)
{
    if (job.rowCount() <= rowsWithoutProgress) {
        while (!job.step(stepMilliseconds)) { }
    } else {
        JobProgress guard(window, title, "Preparing the inventory…",
                          title == "Print" ? "the print" : "the PDF",
                          InventoryJob::progressMaximum);
        QProgressDialog &progress = guard.dialog();
        progress.setObjectName("inventoryProgress");
        QEventLoop loop;
        connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        // One step each time the loop comes round; single-shot, because setValue itself
        // handles events and must not start the next step inside this one.
        QTimer steps;
        steps.setSingleShot(true);
        bool done = false;
        connect(&steps, &QTimer::timeout, &loop, [&] {
            if (progress.wasCanceled()) {
                loop.quit();
                return;
            }
            done = job.step(stepMilliseconds);
            if (done) {
                loop.quit();
                return;
            }
            if (job.pageCount() > 0)
                progress.setLabelText(QString("Painting page %1 of %2…")
                                          .arg(QLocale().toString(job.pagesPainted() + 1),
                                               QLocale().toString(job.pagesToPaint())));
            progress.setValue(job.progress());
            if (!progress.wasCanceled())
                steps.start(0);
        });
        progress.setValue(0);
        steps.start(0);
        loop.exec();
        if (!done) {
            job.abandon();
            return false;
        }
    }
    if (job.failed()) {
        showError(title + " failed: " + job.failureText());
        return false;
    }
    return true;
}

void PrintCommands::showError(const QString &message)
{
    showErrorBox(window, message);
}
