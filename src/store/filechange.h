#ifndef FILECHANGE_H
#define FILECHANGE_H

#include <cstdint>
#include <functional>

class Connection;
class TotalsCache;

// One change of the file by a command of the user: its statements in one write transaction,
// the kept totals adjusted inside it or put back as they were when it fails. Failures are
// reported with the messages the user is shown ("Can't execute prepared statement: ...").
class FileChange
{
public:
    FileChange(Connection &connection, TotalsCache &totals);

    // work runs the statements and gives the number of rows they changed themselves.
    void run(const std::function<int64_t()> &work);
    // Another connection had committed since the totals were last right.
    bool changedElsewhere() const { return elsewhere; }
    // Triggers or foreign-key actions changed rows that the statements did not name.
    bool changedMore() const { return more; }

private:
    Connection &connection;
    TotalsCache &totals;
    bool elsewhere = false;
    bool more = false;
};

#endif // FILECHANGE_H
