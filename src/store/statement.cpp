#include "statement.h"

#include "dbexception.h"

#include <sqlite3.h>

Statement::Statement(sqlite3 *db, const char *sql) : db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        // A failed prepare may still hand out nothing or a half-made statement.
        DBException error = sqliteFailure("Can't create prepared statement: %1", db);
        // A constructor that throws runs no destructor, so the handle is released here, after the
        // message has been read from the connection.
        sqlite3_finalize(statement);
        throw error;
    }
}

Statement::Statement(Statement &&other) noexcept : db(other.db), statement(other.statement)
{
    // Finalizing a null pointer does nothing, so the destructor of the emptied object is harmless.
    other.statement = nullptr;
}

Statement::~Statement()
{
    // The result repeats the last step's error, which was already reported.
    sqlite3_finalize(statement);
}

void Statement::bindInt(int index, int value)
{
    if (sqlite3_bind_int(statement, index, value) != SQLITE_OK)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
}

void Statement::bindInt64(int index, int64_t value)
{
    if (sqlite3_bind_int64(statement, index, value) != SQLITE_OK)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
}

void Statement::bindNull(int index)
{
    if (sqlite3_bind_null(statement, index) != SQLITE_OK)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
}

void Statement::bindText(int index, const std::string &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be passed.
    if (sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8)
        != SQLITE_OK)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
}

void Statement::bindBlob(int index, std::string_view bytes)
{
    // A blob of no bytes stays a blob, not a NULL: the pointer must not be null.
    static const char none = 0;
    // SQLITE_STATIC makes no copy: the bytes must stay in place until the statement has been
    // stepped or the parameter is bound again.
    if (sqlite3_bind_blob64(statement, index, bytes.empty() ? &none : bytes.data(), bytes.size(),
                            SQLITE_STATIC)
        != SQLITE_OK)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
}

void Statement::bindDouble(int index, double value)
{
    if (sqlite3_bind_double(statement, index, value) != SQLITE_OK)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
}

// Needed between a step and new bindings, since SQLite refuses to bind to a statement that is
// still running.
void Statement::reset()
{
    // Its result repeats the last step's, which was already looked at.
    sqlite3_reset(statement);
}

void Statement::bindStaticText(int index, std::string_view text)
{
    if (sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8)
        != SQLITE_OK)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
}

int Statement::step()
{
    return sqlite3_step(statement);
}

void Statement::stepExpecting(int expected)
{
    if (step() != expected)
        throw sqliteFailure("Can't execute prepared statement: %1", db);
}

// A NULL reads as 0, and an integer wider than 32 bits loses its upper bits; columnInt64 keeps
// them.
int Statement::columnInt(int column) const
{
    return sqlite3_column_int(statement, column);
}

int64_t Statement::columnInt64(int column) const
{
    return sqlite3_column_int64(statement, column);
}

// Ask for the type before reading the value as text or blob, as such a read may convert it and
// leave the type undefined.
int Statement::columnType(int column) const
{
    return sqlite3_column_type(statement, column);
}

std::string Statement::columnText(int column) const
{
    return std::string(columnTextView(column));
}

std::string_view Statement::columnTextView(int column) const
{
    // The text has to be fetched before its length: an integer 42 is first converted to text, and
    // only then is the byte count 2 the right one.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    if (!text)
        return std::string_view();
    return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

std::string_view Statement::columnBlobView(int column) const
{
    // SQLite gives a null pointer for an empty blob as well as for NULL, so both come out as an
    // empty view; columnType tells them apart.
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
    if (!bytes)
        return std::string_view();
    return std::string_view(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

double Statement::columnDouble(int column) const
{
    return sqlite3_column_double(statement, column);
}

sqlite3_value *Statement::columnValue(int column) const
{
    return sqlite3_column_value(statement, column);
}
