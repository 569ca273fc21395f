/*
 * Runs a select inside a read transaction and hands its rows one at a time to the caller's
 * function. Both reads commit only after the last row, so an exception from a step or from that
 * function skips the commit.
 */
#include "storedreads.h"

#include "command.h"
#include "connection.h"
#include "dbexception.h"
#include "statement.h"
#include "trainstable.h"
#include "transaction.h"

#include <sqlite3.h>

StoredReads::StoredReads(LockPolicy &locks, Connection &connection, const TrainsTable &table)
    : locks(locks), connection(connection), table(table)
{
}

void StoredReads::visitEach(Statement &rows, const Visit &visit)
{
    int result;
    while ((result = rows.step()) == SQLITE_ROW)
        visit(rows);
    // The loop also ends on an error, which must not pass for the end of the rows. The rows before
    // it have been visited by then.
    if (result != SQLITE_DONE)
        throw sqliteFailure("Can't read from database: %1", connection.handle());
}

void StoredReads::all(const Visit &visit)
{
    Command command(locks);
    Transaction transaction(connection, Transaction::Read);
    Statement rows = table.selectAll();
    visitEach(rows, visit);
    transaction.commit();
}

int64_t StoredReads::part(int64_t after, int rows, const Visit &visit)
{
    Command command(locks);
    Transaction transaction(connection, Transaction::Read);
    Statement part = table.selectAfter(after, rows);
    visitEach(part, visit);
    // Asked inside the transaction: the moment the rows come from.
    const int64_t version = connection.dataVersion();
    transaction.commit();
    return version;
}
