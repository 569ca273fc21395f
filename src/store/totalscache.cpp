#include "totalscache.h"

#include "connection.h"
#include "dbexception.h"
#include "statement.h"
#include "trainstable.h"

#include <sqlite3.h>

TotalsCache::TotalsCache(Connection &connection) : connection(connection) { }

bool TotalsCache::check()
{
    int64_t now;
    try {
        now = connection.dataVersion();
    } catch (const DBException &) {
        // When the file cannot say whether it changed, the full queries run and give their
        // own errors.
        forget();
        return true;
    }
    if (now == version)
        return false;
    figures.forget();
    version = now;
    return true;
}

void TotalsCache::forget()
{
    figures.forget();
    version = -1;
}

void TotalsCache::read(const Totals &totals, int64_t asOf)
{
    figures = totals;
    version = asOf;
}

Totals TotalsCache::asked()
{
    check();
    Totals totals = figures;
    // The count is kept as soon as it is read, so that a failing sum does not take it along.
    if (!totals.countKnown())
        totals.setCount(countRows());
    if (!totals.costKnown())
        totals.setCost(sumCosts());
    return totals;
}

int TotalsCache::count()
{
    check();
    return figures.countKnown() ? figures.count() : countRows();
}

CostSum TotalsCache::cost()
{
    check();
    return figures.costKnown() ? figures.cost() : sumCosts();
}

int TotalsCache::countRows()
{
    Statement query(connection.handle(), "SELECT COUNT( * ) FROM Trains");
    if (query.step() != SQLITE_ROW)
        throw DBException("No records", sqlite3_extended_errcode(connection.handle()));
    const int result = query.columnInt(0);
    if (version >= 0)
        figures.setCount(result);
    return result;
}

CostSum TotalsCache::sumCosts()
{
    Statement query(connection.handle(), "SELECT SUM( Cost ) FROM Trains");
    // Past 64 bits SQLite's SUM fails: no figure rather than a wrong one.
    if (query.step() != SQLITE_ROW)
        throw DBException("No cost", sqlite3_extended_errcode(connection.handle()));
    // A real, a text or a blob among the costs makes the sum a real, which no running total
    // can follow: it is asked again each time.
    if (query.columnType(0) == SQLITE_FLOAT)
        return CostSum::real(query.columnDouble(0));
    const CostSum sum(query.columnInt64(0));
    if (version >= 0)
        figures.setCost(sum);
    return sum;
}
