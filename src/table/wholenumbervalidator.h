#ifndef WHOLENUMBERVALIDATOR_H
#define WHOLENUMBERVALIDATOR_H

#include <QValidator>

// Accepts plain ASCII digits for a number from 0 to a maximum, whatever the locale. Anything
// else (a sign, a letter, a decimal or group separator, a number too large) is kept in the
// editor as typed but never acceptable, so that it is neither committed nor silently turned
// into another number by dropping what was refused.
class WholeNumberValidator : public QValidator
{
    Q_OBJECT

public:
    WholeNumberValidator(quint64 maximum, QObject *parent);

    State validate(QString &input, int &position) const override;

private:
    quint64 maximum;
};

#endif // WHOLENUMBERVALIDATOR_H
