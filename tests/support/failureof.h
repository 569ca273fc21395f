#ifndef FAILUREOF_H
#define FAILUREOF_H

#include "dbexception.h"

#include <QString>

#include <exception>

// The message of the DBException that work throws, or a note saying what happened instead,
// so that a comparison with the expected message shows both.
template<typename Work> QString failureOf(Work work)
{
    try {
        work();
    } catch (const DBException &error) {
        return QString::fromUtf8(error.getMessage());
    } catch (const std::exception &other) {
        return QString("(not a DBException: %1)").arg(QString::fromUtf8(other.what()));
    }
    return QString("(nothing thrown)");
}

#endif // FAILUREOF_H
