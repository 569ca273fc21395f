#ifndef SQLITEFILE_H
#define SQLITEFILE_H

#include "traincolumns.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <string>

struct sqlite3;

// A second connection to a catalogue file, independent of the DBAccess under test, used to
// prepare fixtures and to check what the file really holds.
class SqliteFile
{
public:
    explicit SqliteFile(const QString &path);
    ~SqliteFile();

    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    // Runs one or more statements; fails the current test (and returns false) on error.
    bool exec(const QString &sql);
    // Like exec, but returns SQLite's result code instead of failing the test.
    int tryExec(const QString &sql);
    // Every row of a query; integers come back as qlonglong, texts as QByteArray (whole,
    // with any zero bytes), NULL as an invalid QVariant.
    QVector<QVariantList> rows(const QString &sql);
    // Every row of Trains by train_id, each value with its type before it: a Cost of 70000
    // and one of 70000.0 differ here, as do NULL and an empty text.
    QVector<QVariantList> typedTrains();
    // The single value of a one-row, one-column query.
    QVariant value(const QString &sql);
    bool integrityOk();
    QString errorMessage() const;

private:
    sqlite3 *db = nullptr;
};

// One Trains row as a test writes it: NULL where the variant is invalid.
struct TrainRow
{
    QVariant id;
    QVariant reportingMark;
    QVariant roadNumber;
    QVariant type;
    QVariant cost;
    QVariant notes;

    // The value of one data column.
    QVariant &field(TrainField which);
};

// Creates a catalogue file with the program's own table (through DBAccess) and inserts the
// rows with a second connection.
void makeCatalogue(const QString &path, const QVector<TrainRow> &rows = {});

// The whole Trains table ordered by train_id, as the file holds it.
QVector<QVariantList> storedTrains(const QString &path);

// Makes the file count every UPDATE of a Trains row (table Writes), so that a test sees
// whether a write ran even when it leaves the same values.
extern const char countWritesSql[];

#endif // SQLITEFILE_H
