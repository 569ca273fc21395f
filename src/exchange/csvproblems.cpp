/*
 * Words the first ten problems as they arrive and merely counts later ones, keeping the report
 * short.
 */
#include "csvproblems.h"

void CsvProblems::add(int line, const QString &what)
{
    if (total++ < described)
        texts.append(QStringLiteral("Line %1: %2").arg(line).arg(what));
}

void CsvProblems::add(int line, int column, const QString &heading, const QString &what)
{
    // Both texts go in by one arg call, so a %4 inside a heading stays as typed.
    if (total++ < described)
        texts.append(
            QStringLiteral("Line %1, column %2 (%3): %4").arg(line).arg(column).arg(heading, what));
}

QString CsvProblems::report() const
{
    QString text = texts.join(QLatin1Char('\n'));
    if (total > texts.size())
        text += QStringLiteral("\n… and %1 more, %2 in all.").arg(total - texts.size()).arg(total);
    return text;
}
