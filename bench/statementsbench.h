#ifndef STATEMENTSBENCH_H
#define STATEMENTSBENCH_H

// The SQL statements the window runs for a Cost edit and for follows.

#include <QString>

namespace bench {

// Opens a copy in the window and prints the statements of a Cost edit and of two follows.
int statementsMode(const QString &source);
// Runs a child in --statements mode and gives what it printed.
QString statementsOf(const QString &path);

} // namespace bench

#endif // STATEMENTSBENCH_H
