#ifndef TRANSACTION_H
#define TRANSACTION_H

class Connection;

// A transaction of the connection, rolled back unless committed. A write transaction takes
// the file's write lock at once, and its commit refuses a file that was moved meanwhile:
// the change would reach only the file's old, unlinked contents.
class Transaction
{
public:
    enum Kind { Read, Write };

    // Throws DBException when the transaction cannot begin.
    Transaction(Connection &connection, Kind kind);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &connection;
    Kind kind;
    bool open = true;
};

#endif // TRANSACTION_H
