#include "totalsreport.h"

#include "dbexception.h"
#include "lockpolicy.h"
#include "readwatch.h"
#include "recordlistlistener.h"
#include "totalscache.h"

#include <algorithm>
#include <chrono>

namespace {

// The least time that a command's reads of the totals get.
const int minimumReadMs = 250;

} // namespace

TotalsReport::TotalsReport(TotalsCache &totals, LockPolicy &locks, ReadWatch &watch)
    : totals(totals), locks(locks), watch(watch)
{
}

void TotalsReport::report(const Totals &figures)
{
    if (figures.countKnown())
        reported.setCount(figures.count());
    if (figures.costKnown())
        reported.setCost(figures.cost());
    if (listener)
        listener->totalsUpdated(figures);
}

void TotalsReport::afterCommand(bool changedElsewhere)
{
    // Figures that another program's commit made unknown come with the next follow, which
    // reads the rows anyway; others (a real Cost, a sum past 64 bits) are asked here,
    // under the command's own bound.
    Totals figures = totals.kept();
    if (!changedElsewhere) {
        // A Trains slow to read (a costly generated Cost) keeps the action to its budget, with
        // a moment for the figures after a long wait for a lock; the next follow brings
        // what did not come.
        ReadWatch::Budget budget(watch,
                                 std::chrono::milliseconds(std::max(locks.left(), minimumReadMs)));
        try {
            if (!figures.countKnown())
                figures.setCount(totals.count());
            if (!figures.costKnown())
                figures.setCost(totals.cost());
        } catch (const DBException &) {
        }
    }
    report(figures);
}
