/*
 * Compares a data store's list and totals with the rows that a separate connection reads from the
 * same file, and supplies rows and edits for such tests.
 */
#include "filecheck.h"

#include "dbaccess.h"
#include "recordrows.h"
#include "sqlitefile.h"

#include <QFile>
#include <QtTest>

QVariantList newRow(qlonglong id)
{
    return {id, QByteArray("NEW"), QVariant(), QVariant(), QVariant(), QVariant()};
}

// A failed QCOMPARE or QVERIFY returns from this function only, so callers need EXPECT_FILE to
// stop as well.
void expectFile(DBAccess &db, const QString &path, const QVector<QVariantList> &expected,
                int edited)
{
    const QVector<QVariantList> stored = storedTrains(path);
    QCOMPARE(stored, expected);
    {
        SqliteFile check(path);
        QVERIFY(check.integrityOk());
    }
    QVERIFY(!QFile::exists(path + "-journal"));
    QCOMPARE(db.getListSize(), stored.size());
    qlonglong total = 0;
    for (int i = 0; i < stored.size(); ++i) {
        const TrainRecord *record = db.getRecord(i);
        QVERIFY(record);
        QCOMPARE(qlonglong(record->getId()), stored[i][0].toLongLong());
        // The edited record still has its place and id checked.
        if (record->getId() != edited)
            QCOMPARE(image(*record), asLoaded(stored[i]));
        // The sum comes from the stored costs, so an unsaved cost must not show in getTotalCost().
        // A NULL cost adds 0.
        total += stored[i][4].toLongLong();
    }
    QCOMPARE(db.getRecordCount(), stored.size());
    QCOMPARE(db.getTotalCost(), int64_t(total));
}

void changeEveryField(TrainRecord *record)
{
    record->setReportingMark("SP");
    record->setRoadNumber(4321);
    record->setType("Caboose");
    record->setCost(77);
    record->setNotes("weathered");
}
