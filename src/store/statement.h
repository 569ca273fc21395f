#ifndef STATEMENT_H
#define STATEMENT_H

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// Owns one prepared statement and finalizes it on every path out of its scope.
// Failures throw DBException with the data store's messages.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();

    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    // Handed on whole; the one left behind owns nothing.
    Statement(Statement &&other) noexcept;

    void bindInt(int index, int value);
    void bindInt64(int index, int64_t value);
    void bindNull(int index);
    // Bound with its length: the whole text goes in, embedded zero bytes included.
    void bindText(int index, const std::string &text);
    // The same without a copy: the text must stay as it is until the statement is stepped.
    void bindStaticText(int index, std::string_view text);
    // Values written back exactly as another statement read them.
    void bindBlob(int index, std::string_view bytes);
    void bindDouble(int index, double value);

    // Ready to be stepped again with new values; the bindings stay until rebound.
    void reset();

    // The raw result code; callers decide which one they require.
    int step();
    // Steps once and throws "Can't execute prepared statement: %1" unless the step gives
    // the expected result.
    void stepExpecting(int expected);

    int columnInt(int column) const;
    int64_t columnInt64(int column) const;
    int columnType(int column) const;
    // The column's whole text, or empty for NULL.
    std::string columnText(int column) const;
    // The same without a copy, valid until the next step.
    std::string_view columnTextView(int column) const;
    std::string_view columnBlobView(int column) const;
    double columnDouble(int column) const;
    // The column's value itself, valid until the next step, for the sqlite3_value_ calls:
    // one call for what would take three, where every value of many rows is read. The
    // connection is used by one thread, so its values need no lock of their own.
    sqlite3_value *columnValue(int column) const;

private:
    sqlite3 *db;
    sqlite3_stmt *statement = nullptr;
};

#endif // STATEMENT_H
