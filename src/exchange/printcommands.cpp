/*
 * Prints the table through a preview dialog or writes it to a PDF file. Both ways build an
 * InventoryJob from the table's visible columns and the current totals in newJob(), then drive it
 * to its end in run(), which shows progress for a long table and tells the user of a failure. What
 * follows an unfinished job is left to the caller: the printer is aborted or the PDF file
 * discarded.
 */
#include "printcommands.h"

#include "inventoryjob.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>

namespace {

// Long enough to get work done, short enough that the window answers at once.
constexpr int stepMilliseconds = 25;

const QMarginsF pageMargins(15, 15, 15, 15);

// A PDF has no printer to take the paper from, so the default locale's measurement system chooses
// it.
QPageSize usualPaper()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

QString figure(bool known, const QString &value)
{
    return known ? value : QString("not known");
}

} // namespace

// The totals function is kept and called for each new job, so the printed figures are those of
// that moment.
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
    // The printer's own paper, across, with the PDF's margins.
    printer.setPageLayout(QPageLayout(printer.pageLayout().pageSize(), QPageLayout::Landscape,
                                      pageMargins, QPageLayout::Millimeter));
    printer.setDocName(QFileInfo(catalogue).fileName());
    QPrintPreviewDialog preview(&printer, window);
    preview.setObjectName("printPreview");
    // Its own size shows a page too small to read.
    preview.resize(window->size());
    // Connected before exec(), because the dialog asks for its pages while it runs.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &PrintCommands::paintInventory);
    preview.exec();
}

void PrintCommands::paintInventory(QPrinter *printer)
{
    // The dialog can ask more than once, for its preview and again for the print itself, and each
    // request gets a job of its own.
    const std::unique_ptr<InventoryJob> job = newJob(printer);
    // A print job that was cancelled goes no further than the printer's queue; the preview's
    // own pages just stop where the painting stopped.
    if (!run(*job, "Print") && printer->paintEngine()->type() != QPaintEngine::Picture)
        printer->abort();
}

void PrintCommands::exportPdf()
{
    if (!table->model())
        return;
    QString suggested;
    // completeBaseName() drops the last suffix alone: "my.trains.db" suggests "my.trains.pdf" in
    // the same folder. Without a catalogue no name is suggested.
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
    if (!file.open(QIODevice::WriteOnly)) {
        showError(QString("Could not write %1: %2")
                      .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    bool done = false;
    {
        // The block ends the job first, then the writer, and both before commit(): the job needs
        // its device to the end, and the file must have all its bytes before it takes its name.
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(usualPaper(), QPageLayout::Landscape, pageMargins,
                                         QPageLayout::Millimeter));
        writer.setTitle("Inventory of " + QFileInfo(catalogue).fileName());
        writer.setCreator("Consistra");
        const std::unique_ptr<InventoryJob> job = newJob(&writer);
        done = run(*job, "Export PDF");
    }
    if (!done) {
        // A file already under the chosen name stays as it was. No message here: run() has shown
        // any failure, and a cancel needs none.
        file.cancelWriting();
        return false;
    }
    // Also fails when an earlier write to the file did, so a full disk is told here even if the
    // job did not notice it.
    if (!file.commit()) {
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
    // Walks the places on screen from left to right, while the model is asked by logical index;
    // the two differ once a column has been dragged.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        columns << logical;
        weights << header->sectionSize(logical);
    }
    // Taken once, so that the count, the cost and the record number come from the same figures.
    const Totals figures = totals();
    InventoryHeading heading;
    heading.catalogue = QDir::toNativeSeparators(catalogue);
    heading.date = QDate::currentDate();
    heading.totals << "Total Number of Trains: "
            + figure(figures.countKnown(), QString::number(figures.count()))
                   << "Total Cost: "
            + figure(figures.costKnown(),
                     QString("$%1").arg(QString::fromStdString(figures.cost().text())));
    // -1 keeps the job from adding its line on how many records are listed.
    heading.records = figures.countKnown() ? figures.count() : -1;
    return std::make_unique<InventoryJob>(table->model(), columns, weights, heading, device);
}

bool PrintCommands::run(InventoryJob &job, const QString &title)
{
    // A short table is done without a dialog. No events are handled between these steps, so the
    // window waits until the job ends.
    if (job.rowCount() <= rowsWithoutProgress) {
        while (!job.step(stepMilliseconds)) { }
    } else {
        QProgressDialog progress("Preparing the inventory…", "Cancel", 0,
                                 InventoryJob::progressMaximum, window);
        progress.setObjectName("inventoryProgress");
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        // Closing and resetting are turned off so that the dialog stays under this function's
        // control until it returns.
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        QEventLoop loop;
        // The quit leaves done false, which is how a cancel is told from a finished or failed job
        // below.
        connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        // One step each time the loop comes round; single-shot, because setValue itself
        // handles events and must not start the next step inside this one.
        QTimer steps;
        steps.setSingleShot(true);
        bool done = false;
        connect(&steps, &QTimer::timeout, &loop, [&] {
            // A cancel during the setValue(0) below comes before loop.exec(), when quitting the
            // loop has no effect; the first timeout catches it here.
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
                progress.setLabelText(QString("Painting %1 pages…").arg(job.pageCount()));
            progress.setValue(job.progress());
            // setValue() may have handled a click on Cancel, after which no further step is to
            // start.
            if (!progress.wasCanceled())
                steps.start(0);
        });
        progress.setValue(0);
        steps.start(0);
        loop.exec();
        if (!done) {
            // Ends the painter now, while the device it paints on still exists and before the
            // caller discards the output.
            job.abandon();
            return false;
        }
    }
    // A failed job also makes step() return true, so both branches above need this check.
    if (job.failed()) {
        showError(title + " failed: " + job.failureText());
        return false;
    }
    return true;
}

void PrintCommands::showError(const QString &message)
{
    QMessageBox::critical(window, "ERROR", message, QMessageBox::Ok, QMessageBox::NoButton);
}
