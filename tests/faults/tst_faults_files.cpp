// Files that are damaged, shaped by another program, or hold values and texts that the
// records cannot hold as they are.

#include "sqlitefile.h"
#include "tablecheck.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "windowdriver.h"

#include <QAbstractItemModel>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Every column of every Trains row, whatever the table's shape.
QVector<QVariantList> allRows(const QString &path)
{
    // The values come in the file's own column order, so index 0 is train_id and, in the
    // six-column tables here, index 5 is Notes. Sorting by train_id lets a list read before a
    // change be compared with one read after it, and puts a new row with the largest id last.
    SqliteFile file(path);
    return file.rows("SELECT * FROM Trains ORDER BY train_id");
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes, qint64 at = 0)
{
    // ReadWrite keeps the bytes around the written stretch; WriteOnly alone would empty the file
    // first.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(at) && file.write(bytes) == bytes.size();
}

QVector<TrainRow> manyTrains()
{
    // The notes alone take 40 x 500 = 20000 bytes, about five pages of 4096 bytes, so the table
    // needs several pages and one of them can be damaged apart from the others.
    QVector<TrainRow> rows;
    for (int id = 1; id <= 40; ++id)
        rows << TrainRow {id, "MARK", id, "Type", id, QString(500, QChar('a' + id % 26))};
    return rows;
}

// Builds a file that another program could have left; returns false if it could not.
bool makeForeign(const QString &kind, const QString &path)
{
    if (kind == "empty") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }
    // These kinds start from a sound catalogue and damage it afterwards; the size is taken before
    // that, since both the cut and the choice of the last page depend on it.
    if (kind == "cut" || kind == "root garbage" || kind == "leaf garbage") {
        makeCatalogue(path, manyTrains());
        const qint64 size = QFileInfo(path).size();
        if (kind == "cut")
            return QFile::resize(path, size / 2);
        SqliteFile file(path);
        const qint64 pageSize = file.value("PRAGMA page_size").toLongLong();
        // SQLite numbers pages from 1, hence the (page - 1) in the offset below: page 3 of 4096
        // bytes starts at byte 8192. The root page is looked up in the schema, while size /
        // pageSize is the number of the file's last page.
        const qint64 page = kind == "root garbage"
            ? file.value("SELECT rootpage FROM sqlite_master WHERE name = 'Trains'").toLongLong()
            : size / pageSize;
        QByteArray garbage(int(pageSize), '\0');
        // The fixed seed gives the same garbage on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (char &byte : garbage)
            byte = char(random.bounded(256));
        return writeBytes(path, garbage, (page - 1) * pageSize);
    }
    SqliteFile file(path);
    if (kind == "no Notes")
        return file.exec("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, "
                         "Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER);"
                         "INSERT INTO Trains VALUES (1, 'ATSF', 10, 'Boxcar', 50)");
    if (kind == "extra columns")
        return file.exec("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, "
                         "Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, "
                         "Notes TEXT, Owner TEXT, Bought TEXT DEFAULT '2001');"
                         "INSERT INTO Trains VALUES (1, 'ATSF', 10, 'Boxcar', 50, 'a', 'Ann', "
                         "'1999'), (2, 'UP', 11, 'Hopper', 60, 'b', 'Bob', '2004')");
    // SQLite keeps a text in an INTEGER column when it does not read as a number as a whole, so
    // 'n/a', 'abc', '7 up' and '12x' stay texts in the file.
    if (kind == "texts in numbers")
        return file.exec("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, "
                         "Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, "
                         "Notes TEXT);"
                         "INSERT INTO Trains VALUES (1, 'ATSF', 10, 'Boxcar', 50, 'a'), "
                         "(2, 'UP', 'n/a', 'Hopper', 'abc', 'b'), "
                         "(3, 'BN', '7 up', 'Tank', '12x', 'c')");
    // train_id is a plain column here, not the primary key, so SQLite accepts the value 1 twice.
    if (kind == "shared ids")
        return file.exec("CREATE TABLE Trains (train_id INTEGER, Reporting_Mark TEXT, "
                         "Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT);"
                         "INSERT INTO Trains VALUES (1, 'ATSF', 10, 'Boxcar', 50, 'a'), "
                         "(1, 'UP', 11, 'Hopper', 60, 'b'), (2, 'BN', 12, 'Tank', 40, 'c')");
    if (kind == "view")
        return file.exec("CREATE TABLE Stock (train_id INTEGER PRIMARY KEY, Reporting_Mark TEXT, "
                         "Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT);"
                         "INSERT INTO Stock VALUES (1, 'ATSF', 10, 'Boxcar', 50, 'a');"
                         "CREATE VIEW Trains AS SELECT * FROM Stock");
    // An unknown kind counts as a failure, so a mistyped data row stops at the caller's QVERIFY.
    return false;
}

} // namespace

// Drives the main window over files written behind its back and compares the window and the file
// after each step. Qt Test runs a slot once for each row that the slot of the same name with _data
// adds. A refused open or change must leave the file as it was, and an accepted one may touch only
// what the user changed.
class TestFaultsFiles : public QObject
{
    Q_OBJECT

private slots:
    void foreignFile_data();
    void foreignFile();
    void idOutOfRange_data();
    void idOutOfRange();
    void largestId();
    void numbersOutOfRange();
    void costSumOverflows();
    void hostileText_data();
    void hostileText();

private:
    // Shared by the tests and removed with its contents at the end, so each test and data row
    // needs a file name of its own.
    QTemporaryDir dir;
};

void TestFaultsFiles::foreignFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("openError");
    // What an edit, New Record and Delete Selected say; none: they go through.
    QTest::addColumn<QStringList>("changeErrors");
    // The open's read finds the damage and says what SQLite found.
    const QString malformed = "Can't read from database: database disk image is malformed";
    const QStringList none;
    QTest::newRow("cut off half-way")
        << "cut"
        << "Can't create prepared statement: database disk image is malformed" << none;
    QTest::newRow("garbage in the table's root page") << "root garbage" << malformed << none;
    QTest::newRow("garbage in a leaf page") << "leaf garbage" << malformed << none;
    // SQLite takes a file of zero bytes for a database without tables, so it is the missing table
    // that is reported, not damage.
    QTest::newRow("empty file") << "empty"
                                << "Can't create prepared statement: no such table: Trains" << none;
    QTest::newRow("Trains without Notes")
        << "no Notes"
        << "Can't create prepared statement: no such column: Notes" << none;
    QTest::newRow("Trains with extra columns") << "extra columns" << QString() << none;
    QTest::newRow("texts in Cost and Road_Num") << "texts in numbers" << QString() << none;
    const QString view
        = "Can't execute prepared statement: Trains is a view, which Consistra cannot change";
    QTest::newRow("Trains is a view") << "view" << QString() << QStringList {view, view, view};
    // Without a key two rows may share a train_id: a change through one record would reach
    // both rows. New Record gives its row an id of its own, one above the largest.
    const QString shared = "Can't execute prepared statement: train_id 1 is not unique in the file";
    // The list goes by action: 0 is the edit, 1 New Record, 2 Delete Selected. The empty text in
    // the middle means that New Record goes through while the other two are refused.
    QTest::newRow("train_id not unique")
        << "shared ids" << QString() << QStringList {shared, QString(), shared};
}

void TestFaultsFiles::foreignFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, openError);
    QFETCH(QStringList, changeErrors);
    const bool changes = changeErrors.isEmpty();
    // An empty list means that all three actions go through, and testing it first keeps the index
    // from reaching into an empty list. For "shared ids", goesThrough(1) is true and refused(0) is
    // a list with the one message.
    auto goesThrough = [&](int action) { return changes || changeErrors[action].isEmpty(); };
    auto refused = [&](int action) {
        return goesThrough(action) ? QStringList() : QStringList {changeErrors[action]};
    };
    const QString path = dir.filePath(QString("%1.db").arg(QTest::currentDataTag()));
    QVERIFY(makeForeign(kind, path));
    const QByteArray bytes = bytesOf(path);

    WindowDriver window;
    // A refused open leaves no table and a count of 0, and the file must be the same byte for
    // byte, which also covers damaged files that could not be read row by row.
    if (!openError.isEmpty()) {
        QCOMPARE(window.errorsOpening(path), QStringList {openError});
        QCOMPARE(window.model(), nullptr);
        QCOMPARE(window.count(), QString("0"));
        QCOMPARE(bytesOf(path), bytes);
        return;
    }
    QVERIFY(window.open(path));
    window.checkMatchesFile(path);

    // Row 0 holds values that the records can hold, so a change of it must change only
    // what the user changed.
    QVector<QVariantList> before = allRows(path);
    // Column 4 of the table is Notes, which is index 5 in allRows because the table leaves
    // train_id out. The whole rows are compared, so a change to Owner or Bought in "extra columns"
    // would show up as well.
    QCOMPARE(window.setCell(0, 4, "edited"), refused(0));
    if (goesThrough(0))
        before[0][5] = QByteArray("edited");
    QCOMPARE(allRows(path), before);
    window.checkMatchesFile(path);

    QCOMPARE(window.newRecord(), refused(1));
    if (goesThrough(1)) {
        // The new row sorts last because its id is above the largest one. Its other values are not
        // spelled out here, so the list just read becomes the baseline for the delete; when New
        // Record is refused, the old baseline stays and must still match.
        const QVector<QVariantList> after = allRows(path);
        QCOMPARE(after.mid(0, before.size()), before);
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after.last()[1].toByteArray(), QByteArray("NEW"));
        before = after;
    }
    QCOMPARE(allRows(path), before);
    window.checkMatchesFile(path);

    // Deletes the row with the smallest train_id, the first in both lists. Where two rows share
    // that id the delete is refused, and both must still be there.
    QCOMPARE(window.deleteRow(0), refused(2));
    if (goesThrough(2))
        before.removeFirst();
    QCOMPARE(allRows(path), before);
    window.checkMatchesFile(path);
}

void TestFaultsFiles::idOutOfRange_data()
{
    QTest::addColumn<qlonglong>("id");
    // 4294967297 keeps 1 in its low 32 bits and 9223372036854775807 keeps -1, both ids of other
    // rows in the test's file. -2147483649 is the first value below the 32-bit range.
    QTest::newRow("2^32 + 1") << 4294967297LL;
    QTest::newRow("-2^31 - 1") << -2147483649LL;
    QTest::newRow("2^63 - 1") << 9223372036854775807LL;
}

void TestFaultsFiles::idOutOfRange()
{
    QFETCH(qlonglong, id);
    const QString path = dir.filePath(QString("id-%1.db").arg(id));
    // Cut to 32 bits, the id would read as 1 or -1 and make an edit reach that row instead.
    makeCatalogue(path,
                  {{1, "ATSF", 1, "Boxcar", 1, "one"},
                   {-1, "UP", 2, "Hopper", 2, "minus"},
                   {id, "BN", 3, "Tank", 3, "wide"}});
    const QByteArray bytes = bytesOf(path);
    WindowDriver window;
    // One row with such an id refuses the whole open, though the other two rows could be read.
    QCOMPARE(window.errorsOpening(path),
             QStringList {
                 QString("Can't read from database: train_id %1 does not fit in 32 bits").arg(id)});
    QCOMPARE(window.model(), nullptr);
    QCOMPARE(window.count(), QString("0"));
    QCOMPARE(bytesOf(path), bytes);
}

void TestFaultsFiles::largestId()
{
    const QString path = dir.filePath("largest-id.db");
    // 2147483647 is the largest signed 32-bit number, so the row itself loads but there is no room
    // for an id one above it.
    makeCatalogue(path, {{2147483647, "ATSF", 1, "Boxcar", 1, "top"}});
    WindowDriver window;
    QVERIFY(window.open(path));
    const QVector<QVariantList> before = allRows(path);
    QCOMPARE(window.newRecord(),
             QStringList {"Can't execute prepared statement: the new train_id 2147483648 does not "
                          "fit in 32 bits"});
    QCOMPARE(allRows(path), before);
    window.checkMatchesFile(path);
    // The refused New Record must not leave the window or the file stuck: an ordinary edit right
    // after it still goes through.
    QCOMPARE(window.setCell(0, 4, "still here"), QStringList());
    QCOMPARE(allRows(path)[0][5].toByteArray(), QByteArray("still here"));
    window.checkMatchesFile(path);
}

void TestFaultsFiles::numbersOutOfRange()
{
    const QString path = dir.filePath("numbers.db");
    // The first row is too wide for the record's fields: 5000000000 needs more than 32 bits, and
    // 70000 is above 65535, the most that 16 bits hold. The second row has negative numbers, and
    // the third is an ordinary one that must come through untouched.
    makeCatalogue(path,
                  {{1, "ATSF", 5000000000LL, "Boxcar", 70000, "wide"},
                   {2, "UP", -5, "Hopper", -1, "negative"},
                   {3, "BN", 12, "Tank", 40, "plain"}});
    WindowDriver window;
    QVERIFY(window.open(path));
    // The cells show what the file holds, and the total adds it.
    const QVector<QVariantList> shown = shownRows(window.model());
    QCOMPARE(shown[0][1].toLongLong(), 5000000000LL);
    QCOMPARE(shown[0][2].toLongLong(), 70000LL);
    QCOMPARE(shown[1][1].toLongLong(), -5LL);
    QCOMPARE(shown[1][2].toLongLong(), -1LL);
    // 70000 - 1 + 40 = 70039. With the first cost cut to 16 bits it would count as 4464 instead.
    QCOMPARE(window.cost(), QString("$70039"));
    window.checkMatchesFile(path);

    // An edit writes the edited cell only: the wide values stay in the other columns.
    QCOMPARE(window.setCell(0, 2, 100), QStringList());
    // 4294967295 is the largest unsigned 32-bit number and has the same bits as a signed -1, so a
    // wrong conversion on the way to the file would show as -1.
    QCOMPARE(window.setCell(1, 1, 4294967295U), QStringList());
    const QVector<QVariantList> rows = allRows(path);
    QCOMPARE(rows[0],
             (QVariantList {1LL, QByteArray("ATSF"), 5000000000LL, QByteArray("Boxcar"), 100LL,
                            QByteArray("wide")}));
    // A road number is stored as its value, not as the negative number of the same bits.
    QCOMPARE(rows[1],
             (QVariantList {2LL, QByteArray("UP"), 4294967295LL, QByteArray("Hopper"), -1LL,
                            QByteArray("negative")}));
    QCOMPARE(rows[2],
             (QVariantList {3LL, QByteArray("BN"), 12LL, QByteArray("Tank"), 40LL,
                            QByteArray("plain")}));
    window.checkMatchesFile(path);
    // The first cost is now 100, so the total is 100 - 1 + 40 = 139.
    QCOMPARE(window.cost(), QString("$139"));
}

void TestFaultsFiles::costSumOverflows()
{
    const QString path = dir.filePath("sum-overflow.db");
    // The first cost is 2^63 - 1, the largest integer SQLite stores, so adding the 1 of the second
    // row overflows the sum.
    makeCatalogue(path,
                  {{1, "ATSF", 1, "Boxcar", 9223372036854775807LL, "huge"},
                   {2, "UP", 2, "Hopper", 1, "one"}});
    WindowDriver window;
    // No sum rather than a wrong one.
    QCOMPARE(window.errorsOpening(path), QStringList());
    QCOMPARE(window.count(), QString("2"));
    // The total stands at a plain 0 without the dollar sign, and the open still succeeds with both
    // rows shown.
    QCOMPARE(window.cost(), QString("0"));
    // Compares the table's rows only, as there is no sum for the total to agree with.
    checkModelMatchesFile(window.model(), path);
    // With the second cost at 0 the sum is exactly 2^63 - 1, which fits again, so the total must
    // come back after the edit.
    QCOMPARE(window.setCell(1, 2, 0), QStringList());
    QCOMPARE(window.cost(), QString("$9223372036854775807"));
    window.checkMatchesFile(path);
}

void TestFaultsFiles::hostileText_data()
{
    QTest::addColumn<QByteArray>("stored"); // Notes of row 1 as another program left them
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    const QString piece = QString::fromUtf8("Güterwagen 貨車 ");
    // The piece takes 19 bytes in UTF-8, so 1048576 / 19 + 1 = 55189 copies make 1048591 bytes,
    // just over 1 MB.
    const QString big = piece.repeated((1 << 20) / piece.toUtf8().size() + 1);
    QTest::newRow("1 MB note") << QByteArray("n") << 4 << big;
    QTest::newRow("SQL-looking mark") << QByteArray("n") << 0 << "'); DROP TABLE Trains; --";
    QTest::newRow("right-to-left and emoji")
        << QByteArray("n") << 4 << QString::fromUtf8("קטר משא 🚂 قطار 👍🏽");
    QTest::newRow("zero byte typed") << QByteArray("n") << 3 << QString("ab") + QChar(0) + "cd";
    // The length is given because the literal would otherwise end at its zero byte and leave "ab".
    QTest::newRow("zero byte stored") << QByteArray("ab\0cd", 5) << 3 << "Caboose";
    // The literal is in two parts because a hex escape takes in each hex digit that follows, and
    // the A would become part of \xfe. The bytes ff and fe do not occur in UTF-8, and c3 begins a
    // character whose second byte is missing.
    QTest::newRow("invalid UTF-8 stored") << QByteArray("\xff\xfe"
                                                        "A\xc3",
                                                        4)
                                          << 3 << "Caboose";
}

void TestFaultsFiles::hostileText()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, column);
    QFETCH(QString, typed);
    const QString path = dir.filePath(QString("%1.db").arg(QTest::currentDataTag()));
    makeCatalogue(path, threeTrainsWith(TrainField::Notes, stored));
    WindowDriver window;
    QVERIFY(window.open(path));
    QVERIFY2(window.model(), qPrintable("no table after opening " + path));
    window.checkMatchesFile(path);
    // The size is passed so that the text goes on past a zero byte; bytes that are not valid UTF-8
    // turn into replacement characters in the cell, while the file keeps the original ones.
    QCOMPARE(window.model()->data(window.model()->index(1, 4), Qt::EditRole).toString(),
             QString::fromUtf8(stored.constData(), stored.size()));

    // Taken as raw bytes before the edit, with just the edited field replaced. In the rows that
    // edit Type, this proves that the odd bytes in Notes are not rewritten in their decoded form.
    QVector<QVariantList> expected = allRows(path);
    QCOMPARE(window.setCell(1, column, typed), QStringList());
    expected[1][selectIndex(fieldOfColumn(column))] = typed.toUtf8();
    QCOMPARE(allRows(path), expected);
    // The edit role must give back the text in full, zero byte and 1 MB note included, since the
    // editor starts from it and would otherwise store a shortened text.
    QCOMPARE(window.model()->data(window.model()->index(1, column), Qt::EditRole).toString(),
             typed);
    // The cell paints the start of it.
    QCOMPARE(window.model()->data(window.model()->index(1, column)).toString(), typed.left(1000));
    window.checkMatchesFile(path);
}

// Gives the test a QApplication, which the widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestFaultsFiles)
#include "tst_faults_files.moc"
