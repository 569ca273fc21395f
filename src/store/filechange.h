#ifndef FILECHANGE_H
#define FILECHANGE_H

#include "totals.h"
#include "transaction.h"

#include <cstdint>
#include <functional>
#include <optional>

class Connection;
class TotalsCache;

// One change of the file by a command of the user: its statements in one write transaction,
// the kept totals adjusted inside it or put back as they were when it fails. Failures are
// reported with the messages the user is shown ("Can't execute prepared statement: ...").
// A change may stay open across several steps (an import): nothing is written before commit().
class FileChange
{
public:
    FileChange(Connection &connection, TotalsCache &totals);
    // Rolls back a change that was not committed, the totals as they were.
    ~FileChange();

    FileChange(const FileChange &) = delete;
    FileChange &operator=(const FileChange &) = delete;

    // begin(), one step() and commit().
    void run(const std::function<int64_t()> &work);

    // Takes the file's write lock.
    void begin();
    // work runs statements and gives the number of rows they changed themselves. A failure
    // rolls the whole change back.
    void step(const std::function<int64_t()> &work);
    void commit();
    // Rolls back, the totals as they were.
    void abandon();
    bool isOpen() const { return transaction.has_value(); }

    // Another connection had committed since the totals were last right.
    bool changedElsewhere() const { return elsewhere; }
    // Triggers or foreign-key actions changed rows that the statements did not name.
    bool changedMore() const { return more; }

private:
    // Rolls back and throws what the user is to read.
    [[noreturn]] void fail();

    Connection &connection;
    TotalsCache &totals;
    std::optional<Transaction> transaction;
    // The figures as they were, for a change that does not go through; without them
    // nothing was adjusted.
    std::optional<Totals> before;
    int64_t changesBefore = 0;
    int64_t directChanges = 0;
    bool elsewhere = false;
    bool more = false;
};

#endif // FILECHANGE_H
