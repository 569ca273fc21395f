#ifndef FILECHECK_H
#define FILECHECK_H

#include <QString>
#include <QVariantList>
#include <QVector>

class DBAccess;
class TrainRecord;

// The row that New Record leaves in the file, as storedTrains gives it.
QVariantList newRow(qlonglong id);

// Read with a fresh second connection: the file holds exactly the expected rows and is sound,
// no journal is left, and the list, in order, and the totals agree with the file. The record
// with id edited (if any) carries the caller's changes and is left out of the comparison.
void expectFile(DBAccess &db, const QString &path, const QVector<QVariantList> &expected,
                int edited = 0);

#define EXPECT_FILE(...)                                                                           \
    do {                                                                                           \
        expectFile(__VA_ARGS__);                                                                   \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// Gives every field of the record a value that none of the three trains holds.
void changeEveryField(TrainRecord *record);

#endif // FILECHECK_H
