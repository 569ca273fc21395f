#include "filechange.h"

#include "connection.h"
#include "dbexception.h"
#include "steprefused.h"
#include "totalscache.h"
#include "transaction.h"

#include <sqlite3.h>

#include <optional>

FileChange::FileChange(Connection &connection, TotalsCache &totals)
    : connection(connection), totals(totals)
{
}

void FileChange::run(const std::function<int64_t()> &work)
{
    // The figures as they were, for a change that does not go through; without them
    // nothing was adjusted.
    std::optional<Totals> before;
    try {
        Transaction transaction(connection, Transaction::Write);
        // The kept figures are only worth updating if no one else committed since.
        elsewhere = totals.check();
        before = totals.kept();
        sqlite3 *db = connection.handle();
        const int64_t changesBefore = sqlite3_total_changes(db);
        const int64_t directChanges = work();
        more = sqlite3_total_changes(db) - changesBefore != directChanges;
        if (more)
            totals.forget();
        transaction.commit();
    } catch (const StepRefused &) {
        // Nothing was written; what the refusal says is what the user is to read.
        if (before)
            totals.adjust() = *before;
        throw;
    } catch (const DBException &e) {
        if (before)
            totals.adjust() = *before;
        if (e.sqliteCode() == SQLITE_READONLY_DBMOVED || connection.fileMoved())
            throw failure("Can't execute prepared statement: %1", Connection::movedText);
        throw asStepFailure(e);
    } catch (...) {
        if (before)
            totals.adjust() = *before;
        throw;
    }
}
