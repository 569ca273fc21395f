/*
 * Messages are built as a failed step, ": " and a reason, which reason() splits again. Failures
 * the program finds itself carry code 0; those from SQLite keep its extended code, by which
 * Follower tells a lock or a damaged file from other errors.
 */
#include "dbexception.h"

#include <QString>

#include <sqlite3.h>

#include <utility>

DBException::DBException(const char *message) : message(message) { }

DBException::DBException(std::string message) : message(std::move(message)) { }

DBException::DBException(std::string message, int sqliteCode)
    : message(std::move(message)), code(sqliteCode)
{
}

const char *DBException::getMessage() const
{
    return message.c_str();
}

const char *DBException::what() const noexcept
{
    return message.c_str();
}

int DBException::sqliteCode() const
{
    return code;
}

std::string DBException::reason() const
{
    // Only the first separator counts: "Can't read from database: no such table: Trains" gives "no
    // such table: Trains".
    const size_t colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

DBException failure(const char *format, const std::string &detail)
{
    return DBException(QString::fromUtf8(format).arg(QString::fromStdString(detail)).toStdString());
}

DBException sqliteFailure(const char *format, sqlite3 *db)
{
    // Call this before anything else uses db, since a later call replaces the text and code.
    return DBException(failure(format, sqlite3_errmsg(db)).getMessage(),
                       sqlite3_extended_errcode(db));
}

DBException rowGone(int32_t id)
{
    return failure("Can't execute prepared statement: %1",
                   "the row with train_id " + std::to_string(id) + " is no longer in the file");
}

DBException asStepFailure(const DBException &e)
{
    const std::string prepare = "Can't create prepared statement: ";
    const std::string message = e.getMessage();
    // Other messages pass unchanged; here only the step is renamed, and reason and code stay.
    if (message.compare(0, prepare.size(), prepare) != 0)
        return e;
    return DBException("Can't execute prepared statement: " + message.substr(prepare.size()),
                       e.sqliteCode());
}
