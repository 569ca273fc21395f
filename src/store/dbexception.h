#ifndef DBEXCEPTION_H
#define DBEXCEPTION_H

#include <cstdint>
#include <exception>
#include <string>

struct sqlite3;

// The data store's only exception; the message is UTF-8.
class DBException : public std::exception
{
public:
    explicit DBException(const char *message);
    explicit DBException(std::string message);
    // SQLite's extended result code of the failure, or 0 where SQLite did not fail.
    DBException(std::string message, int sqliteCode);

    const char *getMessage() const;
    const char *what() const noexcept override;
    int sqliteCode() const;
    // The message without the step that failed: what follows its first ": ".
    std::string reason() const;

private:
    std::string message;
    int code = 0;
};

// Builds a message by putting SQLite's latest error text for db in place of %1.
DBException sqliteFailure(const char *format, sqlite3 *db);
// The same with a text of the program's own in place of %1.
DBException failure(const char *format, const std::string &detail);
// A prepare that failed inside a command of the user is reported as its failed step.
DBException asStepFailure(const DBException &e);
// The refusal of a change to a record whose row is no longer in the file.
DBException rowGone(int32_t id);

#endif // DBEXCEPTION_H
