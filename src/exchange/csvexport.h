#ifndef CSVEXPORT_H
#define CSVEXPORT_H

#include "csvblock.h"

#include <QDeadlineTimer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CsvWriter;
class DBAccess;
class QAbstractItemModel;
class QSaveFile;
class Statement;

// The records a table shows, written to CSV in the table's order: the values the file
// itself holds (a Cost of 70000 as 70000, NULL as nothing), not what the cells show. Done in
// steps: the file is read in parts, each in a read transaction of its own, so that no other
// program waits for the whole export. A commit elsewhere between two parts starts the export
// again; after two restarts the file is read in one transaction.
class CsvExport
{
public:
    // shown is the view's model: the train model or proxies over it, which the rows are
    // mapped through. columns are the train model's columns, in the order they are shown.
    CsvExport(DBAccess &db, const QAbstractItemModel &shown, std::vector<int> columns);
    ~CsvExport();

    CsvExport(const CsvExport &) = delete;
    CsvExport &operator=(const CsvExport &) = delete;

    // The rows the table shows, known from the start.
    int rowsShown() const { return static_cast<int>(ids.size()); }
    // Starts writing to a file of that name, which stays as it was until commit; false,
    // with the reason in error, when it cannot be written.
    bool start(const QString &fileName, QString &error);
    // Reads and writes until the deadline; true once every row is written or it failed.
    // Throws DBException when the file cannot be read.
    bool step(const QDeadlineTimer &deadline);
    // Puts the file under its name; false, with the reason in error, on any failure.
    bool commit(QString &error);
    // From 0 to 1.
    double progress() const;
    // The file was read again in one transaction after other programs' commits.
    bool readWhole() const { return whole; }

    // All of it in one go: start, every step and commit.
    bool write(const QString &fileName, QString &error);
    // Rows written by the last write.
    int rows() const { return written; }

    // Rows a part of the file is read in; for tests of exports in several parts.
    void setPartRows(int rows) { partRows = rows; }

private:
    std::vector<int> shownIds() const;
    bool open(QString &error);
    void restart();
    void encode(const Statement &row, CsvBlock &out) const;
    void take(const Statement &row, int64_t rowId);
    bool writeSorted(const QDeadlineTimer &deadline);
    QString failure(const QString &reason) const;

    struct EncodedRow;

    DBAccess &db;
    const QAbstractItemModel &shown;
    std::vector<int> columns;
    // Their places in the rows read.
    std::vector<int> selected;
    std::vector<int> ids;
    bool inFileOrder = true;
    QString fileName;
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<CsvWriter> writer;
    QString openError;
    CsvBlock encoded;
    // The sorted table's rows: every row of the file encoded, then written in its order.
    std::vector<EncodedRow> index;
    size_t next = 0;
    int64_t lastId = 0;
    int64_t version = -1;
    int partRows = 5000;
    int restarts = 0;
    bool read = false;
    bool indexed = false;
    bool whole = false;
    int written = 0;
};

#endif // CSVEXPORT_H
