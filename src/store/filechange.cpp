/*
 * Runs a write as one transaction: begin, then steps, then commit, with run doing all three for a
 * single piece of work. The running totals change along with the file. A failure at any stage, or
 * destruction before commit, drops the transaction and puts back the totals taken at begin.
 */
#include "filechange.h"

#include "connection.h"
#include "dbexception.h"
#include "steprefused.h"
#include "totalscache.h"

#include <sqlite3.h>

FileChange::FileChange(Connection &connection, TotalsCache &totals)
    : connection(connection), totals(totals)
{
}

FileChange::~FileChange()
{
    abandon();
}

void FileChange::run(const std::function<int64_t()> &work)
{
    begin();
    step(work);
    commit();
}

void FileChange::begin()
{
    abandon();
    elsewhere = false;
    more = false;
    directChanges = 0;
    try {
        transaction.emplace(connection, Transaction::Write);
        // The kept figures are only worth updating if no one else committed since.
        elsewhere = totals.check();
        before = totals.kept();
        changesBefore = sqlite3_total_changes(connection.handle());
    } catch (...) {
        fail();
    }
}

void FileChange::step(const std::function<int64_t()> &work)
{
    try {
        directChanges += work();
    } catch (...) {
        fail();
    }
}

void FileChange::commit()
{
    try {
        // SQLite's count includes rows changed by triggers: if work reports 1 and a trigger writes
        // another, 2 differs from 1 and the totals are forgotten.
        more = sqlite3_total_changes(connection.handle()) - changesBefore != directChanges;
        if (more)
            totals.forget();
        transaction->commit();
        transaction.reset();
        // Emptied so that a later abandon can't bring back the old figures.
        before.reset();
    } catch (...) {
        fail();
    }
}

void FileChange::abandon()
{
    transaction.reset();
    if (before)
        totals.adjust() = *before;
    before.reset();
}

// Call only inside a catch block: the bare throw needs an exception being handled, or the program
// terminates.
void FileChange::fail()
{
    abandon();
    try {
        throw;
    } catch (const StepRefused &) {
        // Nothing was written; what the refusal says is what the user is to read.
        throw;
    } catch (const DBException &e) {
        if (e.sqliteCode() == SQLITE_READONLY_DBMOVED || connection.fileMoved())
            throw failure("Can't execute prepared statement: %1", Connection::movedText);
        throw asStepFailure(e);
    }
}
