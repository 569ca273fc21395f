/*
 * Rates text against a maximum and answers Intermediate, never Invalid, so that a line edit keeps
 * unacceptable typing.
 */
#include "wholenumbervalidator.h"

#include <algorithm>

WholeNumberValidator::WholeNumberValidator(quint64 maximum, QObject *parent)
    : QValidator(parent), maximum(maximum)
{
}

QValidator::State WholeNumberValidator::validate(QString &input, int &) const
{
    const bool digitsOnly = std::all_of(input.cbegin(), input.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (input.isEmpty() || !digitsOnly)
        return Intermediate;
    // Digits beyond 64 bits convert to 0, which is within the maximum, so only this flag rejects
    // them.
    bool fits = false;
    const quint64 value = input.toULongLong(&fits);
    return fits && value <= maximum ? Acceptable : Intermediate;
}
