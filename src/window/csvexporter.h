#ifndef CSVEXPORTER_H
#define CSVEXPORTER_H

#include <QString>

class DBAccess;
class QTableView;
class QWidget;

// File > Export CSV: the records the table shows, in its order and with its columns as
// they stand, written to the file chosen.
class CsvExporter
{
public:
    explicit CsvExporter(QWidget *window);

    // Asks for a file name and writes to it; the records written, or -1 when nothing was.
    int exportChosenFile(DBAccess &db, const QTableView &table);
    int exportFile(DBAccess &db, const QTableView &table, const QString &path);

private:
    void showError(const QString &message);

    QWidget *window;
};

#endif // CSVEXPORTER_H
