#include "connection.h"

#include "dbexception.h"
#include "statement.h"

#include <QDebug>

#include <utility>

#include <sqlite3.h>

const char Connection::movedText[] = "the file was deleted or replaced since it was opened";

namespace {

// The statements of another tool's file (views, triggers, defaults) are held to what needs
// no trust, and a long one cannot take the memory the program needs.
const int maxSqlBytes = 10 * 1000 * 1000;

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
    try {
        defend();
    } catch (const DBException &) {
        closeConnection(db);
        throw;
    }
}

void Connection::defend()
{
    // Each option only where the SQLite that runs has it: an older one is still opened, as
    // before, without that defence.
    const int version = sqlite3_libversion_number();
    // No change of the schema or of the file's pages behind SQLite's back.
#ifdef SQLITE_DBCONFIG_DEFENSIVE
    if (version >= 3026000)
        configure(SQLITE_DBCONFIG_DEFENSIVE, 1);
#endif
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
    if (version >= 3031000)
        configure(SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0);
#endif
#ifdef SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION
    if (version >= 3013000)
        configure(SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0);
#endif
    // The same by its pragma, which also says whether it took.
    if (version >= 3031000)
        setPragma("PRAGMA trusted_schema = OFF", "PRAGMA trusted_schema", 0);
    // A page whose cells run outside it is damage, not data.
    if (version >= 3010000)
        setPragma("PRAGMA cell_size_check = ON", "PRAGMA cell_size_check", 1);
    // A damaged file mapped into memory can fault the process instead of failing a read.
    setPragma("PRAGMA mmap_size = 0", "PRAGMA mmap_size", 0);

    const std::pair<int, int> limits[] = {
        {SQLITE_LIMIT_LENGTH, maxValueBytes},
        {SQLITE_LIMIT_SQL_LENGTH, maxSqlBytes},
        // The program attaches nothing.
        {SQLITE_LIMIT_ATTACHED, 0},
        {SQLITE_LIMIT_WORKER_THREADS, 0},
    };
    for (const auto &[limit, value] : limits) {
        // The call gives the limit as it was; asked again, it must be the new one.
        sqlite3_limit(db, limit, value);
        if (sqlite3_limit(db, limit, -1) > value)
            throw failure("Can't open database: %1", "SQLite refused a length limit");
    }
}

void Connection::configure(int option, int value)
{
    int now = -1;
    if (sqlite3_db_config(db, option, value, &now) != SQLITE_OK || now != value)
        throw failure("Can't open database: %1", "SQLite refused a defence against damaged files");
}

void Connection::setPragma(const char *sql, const char *check, int64_t expected)
{
    try {
        // Some of them answer with the new value: read to the end.
        Statement set(db, sql);
        int result;
        while ((result = set.step()) == SQLITE_ROW) { }
        if (result != SQLITE_DONE)
            throw sqliteFailure("Can't open database: %1", db);
        Statement asked(db, check);
        asked.stepExpecting(SQLITE_ROW);
        if (asked.columnInt64(0) == expected)
            return;
    } catch (const DBException &e) {
        throw failure("Can't open database: %1", e.reason());
    }
    throw failure("Can't open database: %1", "SQLite refused a defence against damaged files");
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
