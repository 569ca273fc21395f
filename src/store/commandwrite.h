#ifndef COMMANDWRITE_H
#define COMMANDWRITE_H

#include <cstdint>
#include <functional>

class Connection;
class Follower;
class LockPolicy;
class TotalsCache;
class TotalsReport;
class TrainsTable;

// The write of one command of the user: its statements as one FileChange under the action's
// lock budget, refused on a view, and afterwards the figures it leaves told.
class CommandWrite
{
public:
    CommandWrite(LockPolicy &locks, Connection &connection, const TrainsTable &table,
                 TotalsCache &totals, Follower &follower, TotalsReport &reporting);

    CommandWrite(const CommandWrite &) = delete;
    CommandWrite &operator=(const CommandWrite &) = delete;

    // Runs work, which gives the number of rows its own statements changed; throws
    // DBException with the file as it was.
    void run(const std::function<int64_t()> &work);
    // A change of this connection's own left the figures unknown: the next follow reads the
    // file whole and brings them.
    void forgetTotals();
    // The figures after the command, once the list shows it.
    void report();

private:
    void refuseView() const;

    LockPolicy &locks;
    Connection &connection;
    const TrainsTable &table;
    TotalsCache &totals;
    Follower &follower;
    TotalsReport &reporting;
    // The last write found another connection's commit: the next follow reads it.
    bool changedElsewhere = false;
};

#endif // COMMANDWRITE_H
