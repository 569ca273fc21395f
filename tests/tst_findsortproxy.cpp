// The sorted and found rows over a real catalogue: each column's order both ways and back,
// the find's matching, and the rows following the user's edits and other programs' commits,
// with the model tester watching what views are told.

#include "cataloguefolder.h"
#include "dbaccess.h"
#include "findsortproxy.h"
#include "sixtrains.h"
#include "sqlitefile.h"
#include "trainrecord.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

using Ids = QList<int>;

namespace {

// Each test builds its own instance on the catalogue at path. The members depend on one another in
// the order they are declared: the model takes the address of db, the proxy reads the model, and
// the tester watches the proxy. C++ destroys them in reverse, so no member outlives one it points
// to; keep that order when adding to it.
struct Opened
{
    explicit Opened(const QString &path)
        : db(QFile::encodeName(path).constData(), false), model(&db, nullptr)
    {
        // The source is set before the tester is attached, so the tester starts on a filled model
        // and reports a broken signal or index as a failure of the running test.
        proxy.setSourceModel(&model);
        tester = std::make_unique<QAbstractItemModelTester>(
            &proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // The train_ids of the rows shown, top to bottom.
    Ids ids() const
    {
        Ids result;
        for (int row = 0; row < proxy.rowCount(); ++row)
            result << idAt(row);
        return result;
    }
    // Goes from the row shown to the source row, and from there to the record. The record is
    // dereferenced unchecked, so row must be one of the rows shown.
    int idAt(int row) const
    {
        return model.record(proxy.mapToSource(proxy.index(row, 0)).row())->getId();
    }
    // Searches the shown rows from the top and gives -1 for a record that the find hides. Take it
    // again after a sort, a find or a follow, since the row may have changed.
    int rowOf(int id) const { return ids().indexOf(id); }

    DBAccess db;
    TrainTableModel model;
    FindSortProxy proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// Qt Test runs the private slots in the order declared, and those with a _data partner once for
// each of its rows. The expected ids rest on the six records from sixTrains(), so a change there
// changes nearly every list here.
class TestFindSortProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void sort_data();
    void sort();
    void backToListOrder();
    void find_data();
    void find();
    void findAndSort();
    void shownCost();
    void laterFindSupersedes();

    void editStaysInPlace_data();
    void editStaysInPlace();
    void editWritesRecordShown();
    void revealedNewRecord();
    void ownRowKeptByFindUnderWay_data();
    void ownRowKeptByFindUnderWay();
    void editKeptThroughManyFollowed_data();
    void editKeptThroughManyFollowed();

    void followed_data();
    void followed();
    void persistentIndexesStayOnRecords();

private:
    CatalogueFolder dir;
    QString path;
};

void TestFindSortProxy::initTestCase()
{
    registerModelSignalTypes();
}

// Runs before every test and every data row. The tests commit to the file, and each one counts on
// finding the six records as they were.
void TestFindSortProxy::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("six.db", sixTrains());
}

void TestFindSortProxy::sort_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<Ids>("ids");
    const int up = Qt::AscendingOrder, down = Qt::DescendingOrder;
    // Equal texts keep the list's order both ways; texts equal but for case or accents go by
    // their bytes.
    QTest::newRow("Reporting Mark up") << 0 << up << Ids {5, 4, 3, 2, 1, 6};
    // Records 1 and 6 share the mark UP 10, so 1 stays ahead of 6 while the other records reverse.
    QTest::newRow("Reporting Mark down") << 0 << down << Ids {1, 6, 2, 3, 4, 5};
    // The numbers behind these ids are 5, 7, 9, 100, 402 and 40217. Compared as text, 100 would
    // come before 5.
    QTest::newRow("Road Number up, as numbers") << 1 << up << Ids {4, 6, 2, 3, 5, 1};
    QTest::newRow("Road Number down") << 1 << down << Ids {1, 5, 3, 2, 6, 4};
    QTest::newRow("Cost up, ties in list order") << 2 << up << Ids {5, 2, 4, 1, 3, 6};
    // Records 1 and 3 cost 300, records 2 and 4 cost 20. Reading the upward order backwards would
    // give 6, 3, 1, 4, 2, 5, so the downward sort has to compare in reverse and still leave ties
    // alone.
    QTest::newRow("Cost down, ties in list order") << 2 << down << Ids {6, 1, 3, 2, 4, 5};
    QTest::newRow("Type up") << 3 << up << Ids {1, 6, 2, 5, 4, 3};
    QTest::newRow("Type down") << 3 << down << Ids {3, 4, 5, 2, 1, 6};
    QTest::newRow("Notes up, accents folded") << 4 << up << Ids {4, 5, 1, 2, 6, 3};
    QTest::newRow("Notes down") << 4 << down << Ids {3, 6, 2, 1, 5, 4};
}

void TestFindSortProxy::sort()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(Ids, ids);
    Opened opened(path);
    opened.proxy.sort(column, Qt::SortOrder(order));
    QCOMPARE(opened.ids(), ids);
    // Every cell is the record's own.
    for (int row = 0; row < opened.proxy.rowCount(); ++row)
        QCOMPARE(
            opened.proxy.index(row, column).data(),
            opened.model.index(opened.proxy.mapToSource(opened.proxy.index(row, 0)).row(), column)
                .data());
}

// Column -1 is Qt's way of asking for no sorting. The descending sort comes first so that the rows
// really are out of list order, 1, 5, 3, 2, 6, 4, before they go back.
void TestFindSortProxy::backToListOrder()
{
    Opened opened(path);
    opened.proxy.sort(1, Qt::DescendingOrder);
    opened.proxy.sort(-1);
    QCOMPARE(opened.ids(), (Ids {1, 2, 3, 4, 5, 6}));
    QCOMPARE(opened.proxy.sortColumn(), -1);
}

void TestFindSortProxy::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Ids>("ids");
    QTest::newRow("empty shows all") << QString() << Ids {1, 2, 3, 4, 5, 6};
    QTest::newRow("lower finds upper, non-ASCII too") << QString::fromUtf8("güterwagen") << Ids {1};
    QTest::newRow("upper finds mixed") << QString::fromUtf8("KÖLN") << Ids {2};
    // The find folds case but not accents, unlike the sort, which folds both: KÖLN finds record 2
    // and koln finds nothing.
    QTest::newRow("accents matter: koln") << "koln" << Ids {};
    QTest::newRow("accents matter: erie") << "erie" << Ids {4};
    QTest::newRow("accented finds accented") << QString::fromUtf8("ÉRIÉ") << Ids {3};
    // Matches inside the digits as well: 402 is the whole Road Number of record 5 and the start of
    // 40217 in record 1.
    QTest::newRow("digits of a number") << "402" << Ids {1, 5};
    QTest::newRow("a whole cost") << "65535" << Ids {6};
    QTest::newRow("within a text") << "OX" << Ids {1, 2, 6};
    QTest::newRow("with a space and digits") << "up 1" << Ids {1, 6};
    QTest::newRow("far beyond what a cell shows") << "needle" << Ids {3};
    QTest::newRow("no record holds it") << "zzz" << Ids {};
    // One cell has to hold the whole text. A find over the cells joined without a separator would
    // match here.
    QTest::newRow("not across two cells") << "hopperblue" << Ids {};
    QTest::newRow("not across number and text") << "402hopper" << Ids {};
}

void TestFindSortProxy::find()
{
    QFETCH(QString, text);
    QFETCH(Ids, ids);
    Opened opened(path);
    opened.proxy.setFindText(text);
    // A find may work in steps from the event loop, so the rows are final once isFinding() is
    // false. QTRY_VERIFY keeps the loop running while it waits.
    QTRY_VERIFY(!opened.proxy.isFinding());
    QCOMPARE(opened.ids(), ids);
}

void TestFindSortProxy::findAndSort()
{
    Opened opened(path);
    opened.proxy.setFindText("box");
    QTRY_VERIFY(!opened.proxy.isFinding());
    opened.proxy.sort(1, Qt::AscendingOrder);
    QCOMPARE(opened.ids(), (Ids {6, 2, 1}));
    // A shorter text can match more rows than the one before, so this find has to look beyond the
    // rows already shown. The sort set earlier still holds.
    opened.proxy.setFindText("bo");
    QTRY_VERIFY(!opened.proxy.isFinding());
    QCOMPARE(opened.ids(), (Ids {6, 2, 1}));
    // There is no wait here: clearing the text has to show all the rows, in sorted order, before
    // the call returns.
    opened.proxy.setFindText("");
    QCOMPARE(opened.ids(), (Ids {4, 6, 2, 3, 5, 1}));
}

void TestFindSortProxy::shownCost()
{
    Opened opened(path);
    QCOMPARE(opened.proxy.shownCost(), 66175);
    opened.proxy.setFindText("up");
    QTRY_VERIFY(!opened.proxy.isFinding());
    QCOMPARE(opened.proxy.shownCost(), 300 + 20 + 65535);
    SqliteFile file(path);
    file.exec("UPDATE Trains SET Cost = 1 WHERE train_id = 6");
    // Record 5 is not among the rows found, so its 1000 must stay out of the sum, while the drop
    // of record 6 from 65535 to 1 must reach it without a new find: 321.
    file.exec("UPDATE Trains SET Cost = 1000 WHERE train_id = 5");
    QVERIFY(opened.model.follow());
    QCOMPARE(opened.proxy.shownCost(), 300 + 20 + 1);
}

void TestFindSortProxy::laterFindSupersedes()
{
    // Enough rows for a find to take steps, few enough for the next one to end at once.
    SqliteFile file(path);
    file.exec("WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
              "INSERT INTO Trains SELECT i, 'M' || (i % 97), i, 'T', i % 1000, "
              "'note ' || (i * 7919 % 100003) FROM n");
    // Works out the expected ids in SQL, independently of the proxy. The bars keep a match from
    // running across two cells, and IFNULL is needed because joining a NULL makes the whole text
    // NULL. Ordering by Cost and then train_id mirrors the proxy's downward sort with ties in list
    // order. It reads the file at the time of the call, so call it after the commits it should
    // reflect.
    const auto found = [&](const QString &text) {
        Ids ids;
        for (const QVariantList &row : file.rows(
                 "SELECT train_id FROM Trains WHERE instr(lower(Reporting_Mark || '|' || Road_Num "
                 "|| '|' || Cost || '|' || IFNULL(Type, '') || '|' || Notes), '"
                 + text + "') > 0 ORDER BY Cost DESC, train_id"))
            ids << row[0].toInt();
        return ids;
    };
    Opened opened(path);
    opened.proxy.sort(2, Qt::DescendingOrder);
    opened.proxy.setFindText("note 1");
    // If the find had already ended, the rows added below would not arrive in the middle of it and
    // the test would prove nothing.
    QVERIFY(opened.proxy.isFinding());
    // Rows that arrive while it is under way are found all the same, once each.
    file.exec("INSERT INTO Trains VALUES (20001, 'X', 1, 'T', 5, 'note 12 new'), "
              "(20002, 'Y', 2, 'T', 6, 'other')");
    QVERIFY(opened.model.follow());
    QTRY_VERIFY(!opened.proxy.isFinding());
    QCOMPARE(opened.ids(), found("note 1"));
    opened.proxy.setFindText("note 2");
    file.exec("DELETE FROM Trains WHERE train_id IN (100, 200, 300)");
    QVERIFY(opened.model.follow());
    QTRY_VERIFY(!opened.proxy.isFinding());
    QCOMPARE(opened.ids(), found("note 2"));
    // Whatever the timing, the last text wins.
    opened.proxy.setFindText("m5");
    opened.proxy.setFindText("note 12");
    QTRY_VERIFY(!opened.proxy.isFinding());
    const Ids expected = found("note 12");
    // Makes sure the last comparison is over a good number of rows and not over two empty or tiny
    // lists.
    QVERIFY(expected.size() > 50);
    QCOMPARE(opened.ids(), expected);
}

void TestFindSortProxy::editStaysInPlace_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<Ids>("afterwards");
    // Sorted by Reporting Mark; record 2 ("up 9", second of the rows found) is edited.
    QTest::newRow("sorts elsewhere") << ""
                                     << "AAA" << Ids {2, 5, 4, 3, 1, 6};
    // CN does not contain "up", so record 2 keeps its row after the edit and drops out only at the
    // next find.
    QTest::newRow("no longer found") << "up"
                                     << "CN" << Ids {1, 6};
}

void TestFindSortProxy::editStaysInPlace()
{
    QFETCH(QString, find);
    QFETCH(QString, mark);
    QFETCH(Ids, afterwards);
    Opened opened(path);
    opened.proxy.sort(0, Qt::AscendingOrder);
    // Six rows are found within the call at the default step size, so this test reads the rows
    // without waiting.
    opened.proxy.setFindText(find);
    const Ids before = opened.ids();
    const int row = opened.rowOf(2);
    QVERIFY(opened.proxy.setData(opened.proxy.index(row, 0), mark));
    QCOMPARE(opened.ids(), before);
    QCOMPARE(opened.proxy.index(row, 0).data().toString(), mark);
    // Until the user sorts or finds again.
    opened.proxy.setFindText(find);
    // The text and the column are the ones already set. Repeating them has to count as a new
    // request, or the edited row would stay where it was kept.
    opened.proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(opened.ids(), afterwards);
}

void TestFindSortProxy::editWritesRecordShown()
{
    Opened opened(path);
    opened.proxy.sort(1, Qt::AscendingOrder);
    opened.proxy.setFindText("o");
    // The rows shown are records 6, 2, 5, 1, so record 5 is at row 2 but at row 4 of the source.
    // Without the mapping the note would land in record 3.
    const int row = opened.rowOf(5);
    QVERIFY(row >= 0);
    QVERIFY(opened.proxy.setData(opened.proxy.index(row, 4), "written"));
    SqliteFile file(path);
    QCOMPARE(file.value("SELECT Notes FROM Trains WHERE train_id = 5").toString(), "written");
    QCOMPARE(file.value("SELECT COUNT(*) FROM Trains WHERE Notes = 'written'").toInt(), 1);
}

void TestFindSortProxy::revealedNewRecord()
{
    Opened opened(path);
    opened.proxy.sort(0, Qt::AscendingOrder);
    opened.proxy.setFindText("up");
    opened.db.newRecord();
    const int added = opened.model.rowCount() - 1;
    // NEW does not contain "up", so the find alone would hide the record; reveal() takes its
    // source row, the last one, and makes it the fourth row shown.
    opened.proxy.reveal(added);
    const QModelIndex shown = opened.proxy.mapFromSource(opened.model.index(added, 0));
    QVERIFY(shown.isValid());
    QCOMPARE(shown.data().toString(), "NEW");
    QCOMPARE(opened.proxy.rowCount(), 4);
}

void TestFindSortProxy::ownRowKeptByFindUnderWay_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<Ids>("found");
    QTest::addColumn<Ids>("foundAgain");
    // Sorted by Reporting Mark, "up" found: 2 (up 9), 1 and 6 (UP 10). A New Record (7, "NEW")
    // or an edit of record 1's mark while that find works through the rows.
    QTest::newRow("new record") << QString() << Ids {7, 2, 1, 6} << Ids {2, 1, 6};
    QTest::newRow("edit no longer found") << "CN" << Ids {2, 1, 6} << Ids {2, 6};
    QTest::newRow("edit sorts elsewhere") << "AAA UP" << Ids {2, 1, 6} << Ids {1, 2, 6};
}

void TestFindSortProxy::ownRowKeptByFindUnderWay()
{
    QFETCH(QString, mark);
    QFETCH(Ids, found);
    QFETCH(Ids, foundAgain);
    Opened opened(path);
    // A row at a time: the find is still under way when setFindText returns.
    opened.proxy.setFindStepRows(1);
    opened.proxy.sort(0, Qt::AscendingOrder);
    opened.proxy.setFindText("up");
    QVERIFY(opened.proxy.isFinding());
    if (mark.isEmpty()) {
        opened.db.newRecord();
        opened.proxy.reveal(opened.model.rowCount() - 1);
    } else {
        // Record 1 must still have a row while the find is working, or there would be no cell to
        // edit.
        QVERIFY(opened.proxy.setData(opened.proxy.index(opened.rowOf(1), 0), mark));
    }
    // The find has to outlast the change: what is tested is that its later steps neither drop nor
    // move the user's own row.
    QVERIFY(opened.proxy.isFinding());
    QTRY_VERIFY(!opened.proxy.isFinding());
    QCOMPARE(opened.ids(), found);
    // A new find is free to hide it or place it elsewhere.
    opened.proxy.setFindText("up");
    QTRY_VERIFY(!opened.proxy.isFinding());
    QCOMPARE(opened.ids(), foundAgain);
}

void TestFindSortProxy::editKeptThroughManyFollowed_data()
{
    QTest::addColumn<QString>("commit");
    // 100 rows in one run, more than are placed one by one; half sort before record 5 (BNSF),
    // half after it.
    QTest::newRow("changed") << "UPDATE Trains SET Reporting_Mark = CASE WHEN train_id % 2 THEN "
                                "'AX ' ELSE 'CX ' END || train_id WHERE train_id > 6";
    QTest::newRow("added") << "WITH RECURSIVE n(i) AS (SELECT 107 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 206) INSERT INTO Trains SELECT i, CASE WHEN i % 2 THEN "
                              "'AX ' ELSE 'CX ' END || i, i, 'T', 1, '' FROM n";
}

void TestFindSortProxy::editKeptThroughManyFollowed()
{
    QFETCH(QString, commit);
    SqliteFile file(path);
    file.exec("WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < 106) "
              "INSERT INTO Trains SELECT i, 'GX ' || i, i, 'T', 1, '' FROM n");
    Opened opened(path);
    opened.proxy.sort(0, Qt::AscendingOrder);
    // Record 4 (erie), just below record 5 (BNSF), now sorts last but stays below it.
    QCOMPARE(opened.ids().mid(0, 2), (Ids {5, 4}));
    QVERIFY(opened.proxy.setData(opened.proxy.index(1, 0), "ZZZ"));
    // Follows the edited cell through the changes, to show that views keep their hold on the
    // record as well as its place among the rows.
    QPersistentModelIndex edited(opened.proxy.index(1, 0));
    file.exec(commit);
    QVERIFY(opened.model.follow());
    const Ids shown = opened.ids();
    QCOMPARE(edited.row(), shown.indexOf(4));
    // The others take their places, as a new sort puts them.
    opened.proxy.sort(0, Qt::AscendingOrder);
    // The expected order is a full sort with one exception. Record 4, now ZZZ, comes last there;
    // it is taken out and put back directly below record 5, the row it stood under when it was
    // edited.
    Ids expected = opened.ids();
    QCOMPARE(expected.last(), 4);
    expected.removeLast();
    expected.insert(expected.indexOf(5) + 1, 4);
    QCOMPARE(shown, expected);
    // The 50 AX rows now stand above record 5, so the kept row really had to move down with its
    // neighbour.
    QVERIFY(shown.indexOf(5) > 0);
}

void TestFindSortProxy::followed_data()
{
    QTest::addColumn<QString>("commit");
    QTest::addColumn<Ids>("ids");
    // Sorted by Reporting Mark with "up" found: 2 (up 9), 1 and 6 (UP 10).
    QTest::newRow("added rows take their place if found")
        << "INSERT INTO Trains VALUES (7, 'UP 1', 1, 'x', 1, ''), (8, 'CN', 2, 'x', 1, ''), "
           "(9, 'UP 99', 3, 'x', 1, '')"
        << Ids {7, 2, 1, 6, 9};
    // Digits within a mark count as numbers: up 9 comes before UP 10, and UP 99 after it. As plain
    // text, UP 10 would come before up 9.
    QTest::newRow("changed row moves") << "UPDATE Trains SET Reporting_Mark = 'UP 99' WHERE "
                                          "train_id = 2"
                                       << Ids {1, 6, 2};
    QTest::newRow("changed row no longer found")
        << "UPDATE Trains SET Reporting_Mark = 'CN' WHERE train_id = 1" << Ids {2, 6};
    QTest::newRow("changed row now found")
        << "UPDATE Trains SET Reporting_Mark = 'UP 0' WHERE train_id = 5" << Ids {5, 2, 1, 6};
    QTest::newRow("deleted row leaves") << "DELETE FROM Trains WHERE train_id = 1" << Ids {2, 6};
    QTest::newRow("deleted rows apart leave")
        << "DELETE FROM Trains WHERE train_id IN (1, 3, 5)" << Ids {2, 6};
    QTest::newRow("deleted and added") << "DELETE FROM Trains WHERE train_id IN (2, 4); "
                                          "INSERT INTO Trains VALUES (0, 'UP 5', 1, 'x', 1, '')"
                                       << Ids {0, 1, 6};
}

// Rows placed one change at a time must end up exactly where a full find and sort puts them, so
// the same ids are compared twice.
void TestFindSortProxy::followed()
{
    QFETCH(QString, commit);
    QFETCH(Ids, ids);
    Opened opened(path);
    opened.proxy.sort(0, Qt::AscendingOrder);
    opened.proxy.setFindText("up");
    QCOMPARE(opened.ids(), (Ids {2, 1, 6}));
    SqliteFile file(path);
    file.exec(commit);
    QVERIFY(opened.model.follow());
    QCOMPARE(opened.ids(), ids);
    // And the same as finding and sorting afresh.
    opened.proxy.setFindText("up");
    opened.proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(opened.ids(), ids);
}

void TestFindSortProxy::persistentIndexesStayOnRecords()
{
    Opened opened(path);
    opened.proxy.sort(1, Qt::DescendingOrder);
    opened.proxy.setFindText("o");
    const Ids before = opened.ids();
    QVERIFY(before.contains(6) && before.contains(1));
    QPersistentModelIndex six(opened.proxy.index(opened.rowOf(6), 3));
    QPersistentModelIndex one(opened.proxy.index(opened.rowOf(1), 2));
    SqliteFile file(path);
    // This Road Number is beyond a signed 32-bit int and sorts to the top. Its train_id of 0 also
    // puts it first in the list, so both the shown rows and the source rows shift beneath the held
    // indexes.
    file.exec("INSERT INTO Trains VALUES (0, 'Box', 4000000000, 'x', 1, '')");
    file.exec("DELETE FROM Trains WHERE train_id IN (3, 5)");
    QVERIFY(opened.model.follow());
    QCOMPARE(opened.idAt(six.row()), 6);
    QCOMPARE(six.column(), 3);
    QCOMPARE(opened.idAt(one.row()), 1);
    opened.proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(opened.idAt(six.row()), 6);
    QCOMPARE(opened.idAt(one.row()), 1);
    // Record 6 contains "red" and record 1 does not. An index on a row that leaves has to become
    // invalid, not slide onto another record.
    opened.proxy.setFindText("red");
    QCOMPARE(opened.idAt(six.row()), 6);
    QVERIFY(!one.isValid());
}

QTEST_MAIN(TestFindSortProxy)
#include "tst_findsortproxy.moc"
