// File > Export CSV in the real window: the file's own values in the table's order and
// columns, only the rows shown, and the round trip into an empty catalogue byte for byte.

#include "cataloguefolder.h"
#include "csvexport.h"
#include "csvexporter.h"
#include "dbaccess.h"
#include "exportcsv.h"
#include "largecatalogue.h"
#include "modalscript.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traintablemodel.h"
#include "windowdriver.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

const QByteArray head = "Reporting Mark,Road Number,Cost,Type,Notes\r\n";

// Every data column of Trains, ordered by train_id, without the ids.
QVector<QVariantList> storedValues(const QString &path)
{
    QVector<QVariantList> rows = storedTrains(path);
    for (QVariantList &row : rows)
        row.removeFirst();
    return rows;
}

// Texts a spreadsheet or a CSV reader could get wrong, each one a record's Notes and its
// Reporting Mark, and after another character its Type.
QVector<TrainRow> hostileTrains()
{
    const QList<QByteArray> texts = {"",
                                     "plain",
                                     "a,b",
                                     "\"",
                                     "say \"hi\"",
                                     "one\r\ntwo",
                                     "\n",
                                     "\r",
                                     "trailing\n",
                                     "=1+1",
                                     "+",
                                     "-5",
                                     "@sum",
                                     "\tx",
                                     "\rx",
                                     "'",
                                     "'=x",
                                     "''=x",
                                     "'hello",
                                     " spaced ",
                                     ";",
                                     "\xF0\x9F\x9A\x82\xF0\x9F\x92\xA8",
                                     "gr\xC3\xBCn",
                                     "\xEF\xBB\xBFmark",
                                     QByteArray("ab\0cd", 5),
                                     "\"quoted\",end"};
    QVector<TrainRow> rows;
    int id = 1;
    for (const QByteArray &text : texts) {
        rows.append({id, text, id * 1000, "T" + text, id, text});
        ++id;
    }
    // The largest numbers, NULL everywhere, and the ones a record holds as unsigned.
    rows.append({id++, "MAX", qlonglong(4294967295), "Hopper", 65535, QVariant()});
    rows.append({id++, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    rows.append({id++, "ZERO", 0, "", 0, ""});
    return rows;
}

} // namespace

class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void fileValuesWritten();
    void numbersExportedAsShown_data();
    void numbersExportedAsShown();
    void shownOrderAndColumns();
    void rowsChangedElsewhere_data();
    void rowsChangedElsewhere();
    void roundTrip();
    void storedValuesOfEveryKind_data();
    void storedValuesOfEveryKind();
    void sortedManyRows();

private:
    CatalogueFolder folder;
    QString csv;
};

void TestCsvExport::init()
{
    QVERIFY(folder.begin());
    csv = folder->filePath("out.csv");
}

void TestCsvExport::fileValuesWritten()
{
    const QString path = folder->filePath("trains.db");
    // Values as stored: a cost beyond 16 bits, a negative road number, a real and a text where
    // numbers go, NULL.
    makeCatalogue(path,
                  {{1, "UP", -1, "Hopper", 70000, "a"},
                   {2, "SP", 5000000000LL, QVariant(), -3, QVariant()},
                   {3, QVariant(), "12x", "Box", 1.5, ""}});
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QCOMPARE(exportCsvTo(driver, csv), QStringList());
    QCOMPARE(contents(csv),
             byteOrderMark + head
                 + "UP,-1,70000,Hopper,a\r\n"
                   "SP,5000000000,-3,,\r\n"
                   ",12x,1.5,Box,\"\"\r\n");
    QCOMPARE(driver.window.statusBar()->currentMessage(), QString("Exported 3 records."));
}

void TestCsvExport::numbersExportedAsShown_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("2147483648") << QVariant(2147483648LL) << "2147483648";
    QTest::newRow("-1") << QVariant(-1LL) << "-1";
    QTest::newRow("-2147483648") << QVariant(-2147483648LL) << "-2147483648";
    QTest::newRow("5000000000") << QVariant(5000000000LL) << "5000000000";
    QTest::newRow("1.5") << QVariant(1.5) << "1.5";
    // Beyond 64 bits: INTEGER affinity keeps it a real.
    QTest::newRow("1e+20") << QVariant(1e20) << "1e+20";
    QTest::newRow("0.1") << QVariant(0.1) << "0.1";
    QTest::newRow("abc") << QVariant("abc") << "abc";
}

void TestCsvExport::numbersExportedAsShown()
{
    // A number another program stored is written as the table shows it, in both number
    // columns.
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    const QString path = folder->filePath("stored.db");
    makeCatalogue(path, {{1, "UP", stored, "Hopper", stored, "a"}});
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QCOMPARE(driver.row(0).mid(1, 2), QStringList({shown, shown}));
    QCOMPARE(exportCsvTo(driver, csv), QStringList());
    QCOMPARE(contents(csv),
             byteOrderMark + head + "UP," + shown.toUtf8() + "," + shown.toUtf8()
                 + ",Hopper,a\r\n");
}

void TestCsvExport::shownOrderAndColumns()
{
    const QString path = folder->filePath("three.db");
    makeCatalogue(path, threeTrains());
    WindowDriver driver;
    QVERIFY(driver.open(path));
    // Sorted by Cost, highest first, by two clicks on its heading; only the rows that hold
    // "r" (ATSF's "red", UP's "Hopper"); the Notes moved to the front and the Type hidden.
    QHeaderView *header = driver.table()->horizontalHeader();
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QTest::keyClicks(driver.find<QLineEdit>("findField"), "r");
    QTRY_COMPARE(driver.model()->rowCount(), 2);
    header->moveSection(4, 0);
    header->setSectionHidden(3, true);

    QCOMPARE(exportCsvTo(driver, csv), QStringList());
    QCOMPARE(contents(csv),
             byteOrderMark
                 + "Notes,Reporting Mark,Road Number,Cost\r\n"
                   "gr\xC3\xBCn,UP,-1,65535\r\n"
                   "red,ATSF,1234,50\r\n");
    QCOMPARE(driver.window.statusBar()->currentMessage(), QString("Exported 2 records."));
}

void TestCsvExport::rowsChangedElsewhere_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::newRow("the file's order") << false;
    QTest::newRow("sorted otherwise") << true;
}

void TestCsvExport::rowsChangedElsewhere()
{
    QFETCH(bool, sorted);

    // Another program's commit that the table has not followed yet: the values are the
    // file's, a row it deleted is not written, and a row it added is not shown.
    const QString path = folder->filePath("three.db");
    makeCatalogue(path, threeTrains());
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    QVERIFY(SqliteFile(path).exec("DELETE FROM Trains WHERE train_id = 9; INSERT INTO Trains "
                                  "(train_id, Reporting_Mark) VALUES (8, 'NEW8'); UPDATE Trains "
                                  "SET Cost = 777 WHERE train_id = 12"));
    QSortFilterProxyModel order;
    order.setSourceModel(&model);
    if (sorted)
        order.sort(0, Qt::DescendingOrder);
    CsvExport exporter(db, order, {0, 2});
    QString error;
    QVERIFY2(exporter.write(csv, error), qPrintable(error));
    QCOMPARE(exporter.rows(), 2);
    QCOMPARE(contents(csv),
             byteOrderMark
                 + (sorted ? "Reporting Mark,Cost\r\nBN,777\r\nATSF,50\r\n"
                           : "Reporting Mark,Cost\r\nATSF,50\r\nBN,777\r\n"));
}

void TestCsvExport::roundTrip()
{
    const QString from = folder->filePath("from.db");
    const QString to = folder->filePath("to.db");
    makeCatalogue(from, hostileTrains());
    makeCatalogue(to);
    {
        WindowDriver driver;
        QVERIFY(driver.open(from));
        QCOMPARE(exportCsvTo(driver, csv), QStringList());
    }
    WindowDriver driver;
    QVERIFY(driver.open(to));
    BoxSeen box;
    ModalScript script;
    script.chooseFile(csv).then(noteBox(&box, QMessageBox::Ok));
    driver.trigger("actionImport_CSV");
    QVERIFY2(script.waitFinished(), qPrintable(script.failures().join("; ")));
    QCOMPARE(box.text, QString("Imported %1 records.").arg(hostileTrains().size()));
    QCOMPARE(storedValues(to), storedValues(from));
}

void TestCsvExport::storedValuesOfEveryKind_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("a blob's bytes")
        << "Cost = x'3132', Notes = x'612C62'" << QByteArray("UP,1,12,Box,\"a,b\"\r\n");
    QTest::newRow("an empty blob and an empty text")
        << "Cost = x'', Notes = ''" << QByteArray("UP,1,\"\",Box,\"\"\r\n");
    QTest::newRow("a negative number never guarded, a text that looks like one guarded")
        << "Cost = -7, Notes = '-7'" << QByteArray("UP,1,-7,Box,'-7\r\n");
    QTest::newRow("a text where a number goes")
        << "Cost = '=7', Notes = '=7'" << QByteArray("UP,1,'=7,Box,'=7\r\n");
    QTest::newRow("a real, and a real's text")
        << "Cost = 2.5, Notes = '2.5'" << QByteArray("UP,1,2.5,Box,2.5\r\n");
    QTest::newRow("the widest numbers")
        << "Road_Num = -9223372036854775808, Cost = 9223372036854775807"
        << QByteArray("UP,-9223372036854775808,9223372036854775807,Box,\r\n");
    QTest::newRow("a long text, its comma past sixteen bytes")
        << "Notes = '0123456789abcdef,'" << QByteArray("UP,1,0,Box,\"0123456789abcdef,\"\r\n");
    QTest::newRow("a long text with a zero byte")
        << "Notes = CAST(x'3031323334353637383900616263646566672C' AS TEXT)"
        << QByteArray("UP,1,0,Box,\"0123456789\0abcdefg,\"\r\n", 34);
}

void TestCsvExport::storedValuesOfEveryKind()
{
    // Each value read as the file holds it, of whatever kind, and written as the table shows
    // it: the bytes of the line.
    QFETCH(QString, stored);
    QFETCH(QByteArray, line);
    const QString path = folder->filePath("kinds.db");
    makeCatalogue(path, {{1, "UP", 1, "Box", 0, QVariant()}});
    QVERIFY(SqliteFile(path).exec("UPDATE Trains SET " + stored));
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    CsvExport exporter(db, model, {0, 1, 2, 3, 4});
    QString error;
    QVERIFY2(exporter.write(csv, error), qPrintable(error));
    QCOMPARE(contents(csv), byteOrderMark + head + line);
}

void TestCsvExport::sortedManyRows()
{
    // Sorted otherwise than the file, every row is encoded before any is written: many rows,
    // in the table's order, none changed on the way.
    const int rows = 3000;
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, rows);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    QSortFilterProxyModel order;
    order.setSourceModel(&model);
    order.sort(1, Qt::DescendingOrder);
    CsvExport exporter(db, order, {0, 1, 2, 3, 4});
    QString error;
    QVERIFY2(exporter.write(csv, error), qPrintable(error));
    QCOMPARE(exporter.rows(), rows);
    QByteArray expected = byteOrderMark + head;
    for (int id = rows; id >= 1; --id)
        expected += QString("M%1,%1,%2,Boxcar,note %1\r\n").arg(id).arg(id % 100).toUtf8();
    QCOMPARE(contents(csv), expected);
}

QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
