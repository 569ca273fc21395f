// An import whose file another program changes while it is read: shortened, lengthened or
// rewritten part-way, the import refuses with nothing written, the table and totals as they
// were, and the connection takes the next command.

#include "csvimportrun.h"
#include "dbaccess.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Far more than one part of the reading: the change comes after the first part.
constexpr int fileRows = 40000;

QByteArray line(int row)
{
    return QByteArray("UP,") + QByteArray::number(row) + ",7,Boxcar,a note long enough\r\n";
}

} // namespace

class TestCsvFileChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void changedWhileRead_data();
    void changedWhileRead();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString catalogue;
    QString csv;
};

void TestCsvFileChanges::init()
{
    folder = std::make_unique<QTemporaryDir>();
    catalogue = folder->filePath("three.db");
    makeCatalogue(catalogue, threeTrains());
    csv = folder->filePath("trains.csv");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes = "Reporting Mark,Road Number,Cost,Type,Notes\r\n";
    for (int row = 0; row < fileRows; ++row)
        bytes += line(row);
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void TestCsvFileChanges::changedWhileRead_data()
{
    QTest::addColumn<QString>("change");
    // Cut at a line's end, so that what is left reads as a whole file of fewer rows.
    QTest::newRow("shortened") << "shortened";
    QTest::newRow("lengthened") << "lengthened";
    // The same length, with a byte the first reading did not see: no longer UTF-8.
    QTest::newRow("rewritten") << "rewritten";
}

void TestCsvFileChanges::changedWhileRead()
{
    QFETCH(QString, change);

    const QVector<QVariantList> before = storedTrains(catalogue);
    DBAccess db(catalogue.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watch(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    QString error;
    std::unique_ptr<CsvTrainReader> file = CsvTrainReader::fromFile(csv, error);
    QVERIFY2(file, qPrintable(error));
    CsvImportRun run(db, std::move(file));
    QVERIFY(run.step(std::chrono::seconds(10), 100));
    QVERIFY(run.rows() < fileRows / 2);

    // Another program, through a handle of its own.
    QFile other(csv);
    QVERIFY(other.open(QIODevice::ReadWrite));
    qint64 half = QByteArray("Reporting Mark,Road Number,Cost,Type,Notes\r\n").size();
    for (int row = 0; row < fileRows / 2; ++row)
        half += line(row).size();
    if (change == "shortened") {
        QVERIFY(other.resize(half));
    } else if (change == "lengthened") {
        QVERIFY(other.seek(other.size()));
        QVERIFY(other.write(line(fileRows)) > 0);
    } else {
        QVERIFY(other.seek(half + 3));
        QVERIFY(other.write("\xE9") == 1);
    }
    other.close();

    while (run.step(std::chrono::seconds(10))) { }
    QCOMPARE(run.file().failure(),
             QString("the file changed while it was read: another program may still be "
                     "writing it"));
    run.commit();

    QCOMPARE(storedTrains(catalogue), before);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(db.getTotals().count(), 3);
    // The file's lock is given back: the next command goes through.
    db.newRecord();
    QCOMPARE(storedTrains(catalogue).size(), 4);
}

QTEST_GUILESS_MAIN(TestCsvFileChanges)
#include "tst_csvfilechanges.moc"
