#include "commandwrite.h"

#include "command.h"
#include "dbexception.h"
#include "filechange.h"
#include "follower.h"
#include "totalscache.h"
#include "totalsreport.h"
#include "trainstable.h"

CommandWrite::CommandWrite(LockPolicy &locks, Connection &connection, const TrainsTable &table,
                           TotalsCache &totals, Follower &follower, TotalsReport &reporting)
    : locks(locks),
      connection(connection),
      table(table),
      totals(totals),
      follower(follower),
      reporting(reporting)
{
}

void CommandWrite::run(const std::function<int64_t()> &work)
{
    // What a follow under way has read may be older than this change.
    follower.drop();
    Command command(locks);
    refuseView();
    FileChange change(connection, totals);
    change.run(work);
    changedElsewhere = change.changedElsewhere();
    // The rows they reached are read again by the next follow.
    if (change.changedMore())
        forgetTotals();
}

void CommandWrite::forgetTotals()
{
    totals.forget();
    follower.listRead(-1);
}

void CommandWrite::report()
{
    reporting.afterCommand(changedElsewhere);
}

void CommandWrite::refuseView() const
{
    if (table.shape() == TrainsShape::View)
        throw failure("Can't execute prepared statement: %1",
                      "Trains is a view, which Consistra cannot change");
}
