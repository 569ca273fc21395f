/*
 * Takes a CSV export from the choice of a file to its commit, which is reached only after the last
 * step is done. CsvExport does the work in steps; this code picks the columns, drives the steps
 * and reports errors. A cancelled and a failed export both return -1, but only a failure shows a
 * box.
 */
#include "csvexporter.h"

#include "csvexport.h"
#include "dbaccess.h"
#include "errorbox.h"
#include "jobprogress.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTableView>

CsvExporter::CsvExporter(QWidget *window) : window(window) { }

int CsvExporter::exportChosenFile(DBAccess &db, const QTableView &table)
{
    const QString path = QFileDialog::getSaveFileName(window, "Export CSV", QString(),
                                                      "CSV files (*.csv);;All files (*)");
    // An export of no records can return 0, so cancelling needs a value of its own.
    return path.isEmpty() ? -1 : exportFile(db, table, path);
}

int CsvExporter::exportFile(DBAccess &db, const QTableView &table, const QString &path)
{
    // The columns as the header shows them: moved ones where they stand, hidden ones left out.
    const QHeaderView *header = table.horizontalHeader();
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        // With column 2 dragged to the front, visual 0 gives logical 2, and that column is written
        // first.
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns.push_back(column);
    }
    CsvExport exporter(db, *table.model(), std::move(columns));
    // Cleared for each run, so that a note from an earlier export is not shown again.
    readNote.clear();
    QString error;
    try {
        if (!exporter.start(path, error)) {
            showError(error);
            return -1;
        }
        // A cancelled run leaves here without a commit.
        if (!runToEnd(exporter))
            return -1;
        if (exporter.commit(error)) {
            if (exporter.readWhole())
                readNote = " Other programs kept changing the file: it was read in one go.";
            return exporter.rows();
        }
        showError(error);
    } catch (const DBException &e) {
        // By now the exception has left runToEnd and destroyed its JobProgress, so the box does
        // not compete with it.
        showError(QString::fromUtf8(e.getMessage()));
    }
    return -1;
}

bool CsvExporter::runToEnd(CsvExport &exporter)
{
    // Up to and including quietRows the export runs without a dialog, and so without a way to
    // cancel.
    if (exporter.rowsShown() <= quietRows) {
        while (!exporter.step(QDeadlineTimer(QDeadlineTimer::Forever))) { }
        return true;
    }
    // The loop reports in thousandths: a progress of 0.25 is set as 250.
    JobProgress progress(window, "Export CSV", "Exporting records…", "the export", 1000);
    progress.dialog().setObjectName("exportProgress");
    progress.dialog().setValue(0);
    // Short steps, so that the window paints and Cancel answers.
    while (!exporter.step(QDeadlineTimer(25))) {
        // A modal dialog's setValue lets the event loop run.
        progress.dialog().setValue(static_cast<int>(exporter.progress() * 1000));
        // Also while the value stands still: Cancel still answers.
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            return false;
    }
    return true;
}

void CsvExporter::showError(const QString &message)
{
    showErrorBox(window, message);
}
