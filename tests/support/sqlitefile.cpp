/*
 * Prepares and reads catalogue files over a raw SQLite connection. makeCatalogue lets DBAccess
 * create the table and then inserts the rows itself; rows turns a query's results into variants,
 * and value, typedTrains, storedTrains and integrityOk build on it. Errors go to QTest::qFail,
 * which records the failure but returns, so callers carry on with whatever result they get.
 */
#include "sqlitefile.h"

#include "dbaccess.h"

#include <QtTest>

#include <sqlite3.h>

SqliteFile::SqliteFile(const QString &path)
{
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        QTest::qFail(qPrintable("cannot open " + path + ": " + errorMessage()), __FILE__, __LINE__);
}

SqliteFile::~SqliteFile()
{
    // Also right after a failed open: SQLite can leave a handle then, which holds the error
    // message and still has to be closed.
    sqlite3_close_v2(db);
}

QString SqliteFile::errorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

int SqliteFile::tryExec(const QString &sql)
{
    // SQLite reads the statement up to its first zero byte, so a value holding one cannot stand in
    // the SQL as it is.
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

bool SqliteFile::exec(const QString &sql)
{
    if (tryExec(sql) == SQLITE_OK)
        return true;
    QTest::qFail(qPrintable(sql + ": " + errorMessage()), __FILE__, __LINE__);
    return false;
}

QVector<QVariantList> SqliteFile::typedTrains()
{
    return rows("SELECT train_id, typeof(Reporting_Mark), Reporting_Mark, typeof(Road_Num), "
                "Road_Num, typeof(Type), Type, typeof(Cost), Cost, typeof(Notes), Notes FROM "
                "Trains ORDER BY train_id");
}

QVector<QVariantList> SqliteFile::rows(const QString &sql)
{
    QVector<QVariantList> result;
    sqlite3_stmt *statement = nullptr;
    // Only the first statement in sql is prepared. On an error statement stays null, so there is
    // nothing to finalize.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        QTest::qFail(qPrintable(sql + ": " + errorMessage()), __FILE__, __LINE__);
        return result;
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // The type is asked for each value, not each column, since SQLite lets one column hold
            // different types in different rows.
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                row << QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(statement, column));
                break;
            case SQLITE_NULL:
                row << QVariant();
                break;
            default:
                // Texts and blobs alike. The length comes from SQLite, so a zero byte does not end
                // the value.
                row << QVariant(QByteArray(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                    sqlite3_column_bytes(statement, column)));
            }
        }
        result << row;
    }
    // The loop ends on an error as well as on the last row; only SQLITE_DONE means that all rows
    // were read. Those read before an error are still returned.
    if (step != SQLITE_DONE)
        QTest::qFail(qPrintable(sql + ": " + errorMessage()), __FILE__, __LINE__);
    sqlite3_finalize(statement);
    return result;
}

QVariant SqliteFile::value(const QString &sql)
{
    const QVector<QVariantList> all = rows(sql);
    // The row count is tested first, as first() must not be called on an empty vector.
    if (all.size() != 1 || all.first().size() != 1) {
        QTest::qFail(qPrintable(sql + ": not a single value"), __FILE__, __LINE__);
        return QVariant();
    }
    return all.first().first();
}

bool SqliteFile::integrityOk()
{
    // Several rows of problems make value fail the test and give an invalid variant, whose bytes
    // are empty, so the result is false.
    return value("PRAGMA integrity_check").toByteArray() == "ok";
}

QVariant &TrainRow::field(TrainField which)
{
    switch (which) {
    case TrainField::ReportingMark:
        return reportingMark;
    case TrainField::RoadNumber:
        return roadNumber;
    case TrainField::Type:
        return type;
    case TrainField::Cost:
        return cost;
    case TrainField::Notes:
        break;
    }
    return notes;
}

void makeCatalogue(const QString &path, const QVector<TrainRow> &rows)
{
    {
        // The block destroys this object before the second connection opens the file.
        DBAccess created(path.toUtf8().constData(), true);
    }
    SqliteFile file(path);
    file.exec("BEGIN");
    for (const TrainRow &row : rows) {
        // Texts go in as hex so that any byte, zero included, reaches the file; the cast
        // keeps them TEXT rather than BLOB.
        auto literal = [](const QVariant &value) -> QString {
            if (!value.isValid())
                return "NULL";
            // "UP" becomes CAST(x'5550' AS TEXT). An empty string becomes CAST(x'' AS TEXT), which
            // stores an empty text and not NULL.
            if (value.type() == QVariant::String || value.type() == QVariant::ByteArray)
                return "CAST(x'" + value.toByteArray().toHex() + "' AS TEXT)";
            return value.toString();
        };
        auto text = literal;
        file.exec(QString("INSERT INTO Trains (train_id, Reporting_Mark, Road_Num, Type, Cost, "
                          "Notes) VALUES (%1, %2, %3, %4, %5, %6)")
                      .arg(literal(row.id), text(row.reportingMark), literal(row.roadNumber),
                           text(row.type), literal(row.cost), text(row.notes)));
    }
    file.exec("COMMIT");
}

QVector<QVariantList> storedTrains(const QString &path)
{
    SqliteFile file(path);
    return file.rows("SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains "
                     "ORDER BY train_id");
}

// Two statements in one string, which exec runs in one call. The trigger fires once per row, so an
// UPDATE that touches two rows adds two to Writes.
const char countWritesSql[] = "CREATE TABLE Writes (train_id INTEGER);"
                              "CREATE TRIGGER counted AFTER UPDATE ON Trains "
                              "BEGIN INSERT INTO Writes VALUES (NEW.train_id); END";
