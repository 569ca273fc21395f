/*
 * Fills a new catalogue from a recursive query that counts i upwards from 1; the first value is
 * unconditional, so rows below 1 still gives one train.
 */
#include "largecatalogue.h"

#include "sqlitefile.h"

void makeLargeCatalogue(const QString &path, int rows)
{
    makeCatalogue(path);
    SqliteFile file(path);
    file.exec(
        QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO Trains (train_id, Reporting_Mark, Road_Num, Type, Cost, Notes) "
                "SELECT i, 'M' || i, i, 'Boxcar', i % 100, 'note ' || i FROM n")
            .arg(rows));
}
