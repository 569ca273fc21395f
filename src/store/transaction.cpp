#include "transaction.h"

#include "connection.h"
#include "dbexception.h"

#include <sqlite3.h>

namespace {

DBException moved()
{
    return failure("Can't execute prepared statement: %1", Connection::movedText);
}

} // namespace

Transaction::Transaction(Connection &connection, Kind kind) : connection(connection), kind(kind)
{
    try {
        connection.execute(kind == Write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (const DBException &e) {
        if (kind == Write && (e.sqliteCode() & 0xff) != SQLITE_BUSY && connection.fileMoved())
            throw moved();
        throw;
    }
}

Transaction::~Transaction()
{
    if (open)
        connection.rollBack();
}

void Transaction::commit()
{
    if (kind == Write && connection.fileMoved()) {
        connection.rollBack();
        open = false;
        throw moved();
    }
    try {
        // An I/O error that a statement stepped around may have ended it already.
        if (connection.inTransaction())
            connection.execute("COMMIT");
    } catch (const DBException &e) {
        // A failed COMMIT may leave the transaction open, or SQLite may already have
        // rolled it back itself.
        connection.rollBack();
        open = false;
        if (kind == Write && (e.sqliteCode() == SQLITE_READONLY_DBMOVED || connection.fileMoved()))
            throw moved();
        throw;
    }
    open = false;
    // Moved while the commit took its lock: what was written reached only the old file.
    if (kind == Write && connection.fileMoved())
        throw moved();
}
