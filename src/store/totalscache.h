#ifndef TOTALSCACHE_H
#define TOTALSCACHE_H

#include "totals.h"

#include <cstdint>

class Connection;

// The file's count and cost, kept in step with this connection's own changes and asked of
// the file again only when another connection has committed since they were right.
class TotalsCache
{
public:
    explicit TotalsCache(Connection &connection);

    // Forgets the figures when another connection committed since they were right; true
    // then, or when the file cannot say.
    bool check();
    // The figures as kept, without asking the file; unknown ones say so.
    const Totals &kept() const { return figures; }
    // For a change of this connection's own, inside its transaction after check().
    Totals &adjust() { return figures; }
    void forget();
    // Figures read with the rows of the file as of version.
    void read(const Totals &totals, int64_t version);
    // The figures, each unknown one asked of the file ("No records", "No cost").
    Totals asked();
    int count();
    CostSum cost();

private:
    int countRows();
    CostSum sumCosts();

    Connection &connection;
    Totals figures;
    // The file's data_version when the figures were last right, or -1.
    int64_t version = -1;
};

#endif // TOTALSCACHE_H
