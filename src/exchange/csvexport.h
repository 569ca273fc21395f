#ifndef CSVEXPORT_H
#define CSVEXPORT_H

#include <QString>

#include <vector>

class DBAccess;
class QAbstractItemModel;
class QSaveFile;

// The records a table shows, written to CSV in the table's order: the values the file
// itself holds (a Cost of 70000 as 70000, NULL as nothing), not what the cells show.
class CsvExport
{
public:
    // shown is the view's model: the train model or proxies over it, which the rows are
    // mapped through. columns are the train model's columns, in the order they are shown.
    CsvExport(DBAccess &db, const QAbstractItemModel &shown, std::vector<int> columns);

    // Writes the header and the rows; false, with the reason in error, on any failure,
    // with nothing under the file's name. Throws DBException when the file cannot be read.
    bool write(QSaveFile &file, QString &error);
    // Rows written by the last write.
    int rows() const { return written; }

private:
    std::vector<int> shownIds() const;

    DBAccess &db;
    const QAbstractItemModel &shown;
    std::vector<int> columns;
    int written = 0;
};

#endif // CSVEXPORT_H
