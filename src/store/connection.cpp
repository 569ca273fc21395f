#include "connection.h"

#include "dbexception.h"
#include "statement.h"

#include <QDebug>

#include <sqlite3.h>

const char Connection::movedText[] = "the file was deleted or replaced since it was opened";

namespace {

void closeConnection(sqlite3 *db)
{
    // close_v2 defers the close until the last statement is finalized and reports
    // SQLITE_OK for every valid or null handle, so there is no failure to act on.
    const int result = sqlite3_close_v2(db);
    Q_ASSERT(result == SQLITE_OK);
    Q_UNUSED(result);
}

} // namespace

Connection::Connection(const char *path, bool create)
{
    // Only the GUI thread uses the connection: SQLite's lock around every call of it would
    // cost the load a sixth of its time and protect nothing.
    const int flags = (create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE)
        | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) {
        DBException error = sqliteFailure("Can't open database: %1", db);
        closeConnection(db);
        throw error;
    }
}

Connection::~Connection()
{
    closeConnection(db);
}

void Connection::execute(const char *sql)
{
    Statement statement(db, sql);
    statement.stepExpecting(SQLITE_DONE);
}

int64_t Connection::dataVersion()
{
    Statement query(db, "PRAGMA data_version");
    query.stepExpecting(SQLITE_ROW);
    return query.columnInt64(0);
}

bool Connection::fileMoved()
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK
        && moved != 0;
}

bool Connection::inTransaction() const
{
    return !sqlite3_get_autocommit(db);
}

void Connection::rollBack()
{
    if (!inTransaction())
        return;
    try {
        execute("ROLLBACK");
    } catch (const DBException &e) {
        qDebug() << e.getMessage();
    }
}

std::string Connection::fileName() const
{
    const char *name = sqlite3_db_filename(db, "main");
    return name ? name : "";
}
