// An import stepped by hand, as the window steps it: the rows of a file far longer than one
// batch of the reading arrive whole and in the file's order, and a problem part-way gives the
// file's lock back at once and writes nothing.

#include "csvimportrun.h"
#include "dbaccess.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QFile>
#include <QtTest>

#include <chrono>
#include <memory>

namespace {

constexpr int fileRows = 3000;

QByteArray line(int row)
{
    // Quoted notes with a line break, so that rows and lines differ.
    return "MK" + QByteArray::number(row % 7) + "," + QByteArray::number(row) + ","
        + QByteArray::number(row % 100) + ",Boxcar,\"note " + QByteArray::number(row)
        + "\nsecond line\"\r\n";
}

} // namespace

class TestCsvImportRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rowsInTheFileOrder_data();
    void rowsInTheFileOrder();
    void problemGivesTheLockBack_data();
    void problemGivesTheLockBack();

private:
    void writeCsv(int badRow);

    std::unique_ptr<QTemporaryDir> folder;
    QString catalogue;
    QString csv;
};

void TestCsvImportRun::init()
{
    folder = std::make_unique<QTemporaryDir>();
    catalogue = folder->filePath("three.db");
    makeCatalogue(catalogue, threeTrains());
    csv = folder->filePath("trains.csv");
}

void TestCsvImportRun::writeCsv(int badRow)
{
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes = "Reporting Mark,Road Number,Cost,Type,Notes\r\n";
    for (int row = 0; row < fileRows; ++row)
        bytes += row == badRow ? QByteArray("BAD,-1,1,,\r\n") : line(row);
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void TestCsvImportRun::rowsInTheFileOrder_data()
{
    QTest::addColumn<int>("untilRows");
    QTest::newRow("in one step") << fileRows;
    QTest::newRow("a few hundred rows a step") << 300;
}

void TestCsvImportRun::rowsInTheFileOrder()
{
    QFETCH(int, untilRows);
    writeCsv(-1);
    DBAccess db(catalogue.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watch(&model);

    QString error;
    std::unique_ptr<CsvTrainReader> file = CsvTrainReader::fromFile(csv, error);
    QVERIFY2(file, qPrintable(error));
    CsvImportRun run(db, std::move(file));
    int steps = 0;
    while (run.step(std::chrono::seconds(10), run.rows() + untilRows))
        ++steps;
    QCOMPARE(steps > 1, untilRows < fileRows);
    QVERIFY(run.file().problems().isEmpty());
    QCOMPARE(run.rows(), fileRows);
    run.commit();

    const QVector<QVariantList> stored = storedTrains(catalogue);
    QCOMPARE(stored.size(), fileRows + 3);
    QCOMPARE(model.rowCount(), fileRows + 3);
    for (int row = 0; row < fileRows; ++row) {
        const QVariantList &train = stored[row + 3];
        QCOMPARE(train[1].toByteArray(), "MK" + QByteArray::number(row % 7));
        QCOMPARE(train[2].toLongLong(), qlonglong(row));
        QCOMPARE(train[4].toLongLong(), qlonglong(row % 100));
        QCOMPARE(train[5].toByteArray(), "note " + QByteArray::number(row) + "\nsecond line");
        QCOMPARE(model.data(model.index(row + 3, 4)).toString(),
                 "note " + QString::number(row) + "\nsecond line");
    }
}

void TestCsvImportRun::problemGivesTheLockBack_data()
{
    QTest::addColumn<int>("badRow");
    QTest::newRow("in the first rows") << 10;
    QTest::newRow("a few hundred rows on") << 300;
    QTest::newRow("near the end") << fileRows - 2;
}

void TestCsvImportRun::problemGivesTheLockBack()
{
    QFETCH(int, badRow);
    writeCsv(badRow);
    const QVector<QVariantList> before = storedTrains(catalogue);
    DBAccess db(catalogue.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watch(&model);

    QString error;
    std::unique_ptr<CsvTrainReader> file = CsvTrainReader::fromFile(csv, error);
    QVERIFY2(file, qPrintable(error));
    CsvImportRun run(db, std::move(file));
    while (run.step(std::chrono::seconds(10), 100) && run.file().problems().isEmpty()) { }
    QVERIFY(!run.file().problems().isEmpty());

    // Another program writes at once, while the rest of the file is still to be read.
    SqliteFile other(catalogue);
    QCOMPARE(other.tryExec("BEGIN IMMEDIATE; UPDATE Trains SET Cost = 1 WHERE train_id = "
                           "(SELECT MIN(train_id) FROM Trains); "
                           "COMMIT"),
             0);
    while (run.step(std::chrono::seconds(10))) { }
    QCOMPARE(run.rows(), fileRows);
    QCOMPARE(run.file().problems().report(),
             QString("Line %1, column 2 (Road Number): \"-1\" is not a whole number from 0 to "
                     "4294967295")
                 .arg(2 * badRow + 2));
    run.commit();

    const QVector<QVariantList> stored = storedTrains(catalogue);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[0][4].toLongLong(), 1);
    QCOMPARE(stored[1], before[1]);
    QCOMPARE(stored[2], before[2]);
    QCOMPARE(model.rowCount(), 3);
}

QTEST_GUILESS_MAIN(TestCsvImportRun)
#include "tst_csvimportrun.moc"
