#include "csvexporter.h"

#include "csvexport.h"
#include "dbaccess.h"
#include "errorbox.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableView>

CsvExporter::CsvExporter(QWidget *window) : window(window) { }

int CsvExporter::exportChosenFile(DBAccess &db, const QTableView &table)
{
    const QString path = QFileDialog::getSaveFileName(window, "Export CSV", QString(),
                                                      "CSV files (*.csv);;All files (*)");
    return path.isEmpty() ? -1 : exportFile(db, table, path);
}

int CsvExporter::exportFile(DBAccess &db, const QTableView &table, const QString &path)
{
    // The columns as the header shows them: moved ones where they stand, hidden ones left out.
    const QHeaderView *header = table.horizontalHeader();
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns.push_back(column);
    }
    CsvExport exporter(db, *table.model(), std::move(columns));
    QSaveFile file(path);
    QString error;
    try {
        if (exporter.write(file, error))
            return exporter.rows();
        showError(QStringLiteral("Can't write the file: %1").arg(error));
    } catch (const DBException &e) {
        showError(QString::fromUtf8(e.getMessage()));
    }
    return -1;
}

void CsvExporter::showError(const QString &message)
{
    showErrorBox(window, message);
}
