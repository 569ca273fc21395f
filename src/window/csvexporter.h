#ifndef CSVEXPORTER_H
#define CSVEXPORTER_H

#include <QString>

class CsvExport;
class DBAccess;
class QTableView;
class QWidget;

// File > Export CSV: the records the table shows, in its order and with its columns as
// they stand, written to the file chosen; a large table in steps under a progress dialog
// whose Cancel leaves the file as it was.
class CsvExporter
{
public:
    // Tables with more rows than this show the export's progress, with Cancel.
    static constexpr int quietRows = 100000;

    explicit CsvExporter(QWidget *window);

    // Asks for a file name and writes to it; the records written, or -1 when nothing was.
    int exportChosenFile(DBAccess &db, const QTableView &table);
    int exportFile(DBAccess &db, const QTableView &table, const QString &path);
    // For the status bar after the count: how the last export read the file, or empty.
    QString note() const { return readNote; }

private:
    // Runs the export to its end; false when the user cancelled.
    bool runToEnd(CsvExport &exporter);
    void showError(const QString &message);

    QWidget *window;
    QString readNote;
};

#endif // CSVEXPORTER_H
