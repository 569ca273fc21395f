#ifndef STOREDREADS_H
#define STOREDREADS_H

#include <cstdint>
#include <functional>

class Connection;
class LockPolicy;
class Statement;
class TrainsTable;

// Trains read as the file holds it, whole or in parts, each read in a transaction of its
// own that waits for a lock as a command does; throws DBException.
class StoredReads
{
public:
    StoredReads(LockPolicy &locks, Connection &connection, const TrainsTable &table);

    using Visit = std::function<void(const Statement &row)>;
    void all(const Visit &visit);
    // Up to rows rows after the train_id after; the file's data_version they come from.
    int64_t part(int64_t after, int rows, const Visit &visit);

private:
    void visitEach(Statement &rows, const Visit &visit);

    LockPolicy &locks;
    Connection &connection;
    const TrainsTable &table;
};

#endif // STOREDREADS_H
