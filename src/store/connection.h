#ifndef CONNECTION_H
#define CONNECTION_H

#include <cstdint>
#include <string>

struct sqlite3;

// One SQLite connection to the catalogue file, used by the GUI thread only.
class Connection
{
public:
    // The text of the failure of a file that was deleted or renamed over while open.
    static const char movedText[];
    // The longest text, blob or row that the connection reads or writes: a hundred times the
    // longest notes the program is built for (10 MB), and far under what a 32-bit process
    // can hold twice over (SQLite's row and the record).
    static constexpr int maxValueBytes = 100 * 1000 * 1000;

    // Throws "Can't open database: %1", leaving nothing open.
    Connection(const char *path, bool create);
    ~Connection();

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return db; }
    // Runs one statement that gives no rows.
    void execute(const char *sql);
    // Changes whenever another connection commits.
    int64_t dataVersion();
    // The file was deleted or another one moved over it: what it holds for this connection
    // no longer reaches anyone.
    bool fileMoved();
    bool inTransaction() const;
    // Ends a transaction that a failure left open; the failure is what gets reported.
    void rollBack();
    // The file's full name, as SQLite resolved it.
    std::string fileName() const;

private:
    // SQLite's defences for a file from anywhere, none of them stored in the file.
    void defend();
    void configure(int option, int value);
    void setPragma(const char *sql, const char *check, int64_t expected);

    sqlite3 *db = nullptr;
};

#endif // CONNECTION_H
