#ifndef TOTALSREPORT_H
#define TOTALSREPORT_H

#include "totals.h"

class LockPolicy;
class ReadWatch;
class RecordListListener;
class TotalsCache;

// The count and cost told to the listener: those last told kept, and after a command of the
// user those it left unknown asked of the file within the command's bound.
class TotalsReport
{
public:
    TotalsReport(TotalsCache &totals, LockPolicy &locks, ReadWatch &watch);

    // Null for none. Borrowed.
    void setListener(RecordListListener *listener) { this->listener = listener; }
    // The figures as last told, without asking the file.
    const Totals &kept() const { return reported; }
    // The figures known from the start, told to nobody.
    void setKept(const Totals &figures) { reported = figures; }
    // Tells the listener the figures, keeping those shown before where these are unknown.
    void report(const Totals &figures);
    // The figures after a command of the user; changedElsewhere: the command found another
    // connection's commit, which the next follow reads.
    void afterCommand(bool changedElsewhere);

private:
    TotalsCache &totals;
    LockPolicy &locks;
    ReadWatch &watch;
    RecordListListener *listener = nullptr;
    Totals reported;
};

#endif // TOTALSREPORT_H
