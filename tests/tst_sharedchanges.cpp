/*
 * Drives a real window over a catalogue file while a second SqliteFile connection writes to the
 * same file, then compares what the window shows with what the file holds. Before each test
 * function and data row, init() asks for a catalogue of five trains and keeps its location in
 * path, which both sides open. The last two tests go the other way: the window's cell editor
 * writes, and a new connection reads the stored bytes back.
 */
#include "cataloguefolder.h"
#include "modalscript.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "traintablemodel.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// currentMessage() gives the temporary message, empty when none is shown, so comparing with
// QString() tests that the message has been taken back.
QString statusText(const WindowDriver &window)
{
    return window.find<QStatusBar>("statusBar")->currentMessage();
}

} // namespace

// Another program changes the catalogue while the window has it open: rows that go from
// many places at once leave the selection and the scroll position on their records, a file
// the window cannot follow is named in the status bar, and texts the window writes stay
// whole.
class TestSharedChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void scatteredChangesKeepPlace_data();
    void scatteredChangesKeepPlace();
    void statusWhenNotFollowing_data();
    void statusWhenNotFollowing();
    void zeroByteNoteEditedAtEnd();
    void textSetThroughAccessibility();

private:
    CatalogueFolder dir;
    QString path;
};

void TestSharedChanges::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("five.db", fiveTrains());
}

// The DELETE takes 3, 13 and so on to 393: 40 of the 400 rows, 20 of them above M200. Neither
// condition matches 200 itself (200 % 10 is 0, 200 % 7 is 4), so the top row outlives each case.
void TestSharedChanges::scatteredChangesKeepPlace_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("every tenth row deleted") << "DELETE FROM Trains WHERE train_id % 10 = 3";
    QTest::newRow("every seventh row changed")
        << "UPDATE Trains SET Notes = 'changed', Cost = train_id WHERE train_id % 7 = 0";
    QTest::newRow("both") << "DELETE FROM Trains WHERE train_id % 10 = 3;"
                             "UPDATE Trains SET Notes = 'changed' WHERE train_id % 7 = 0";
}

void TestSharedChanges::scatteredChangesKeepPlace()
{
    QFETCH(QString, sql);
    {
        // The recursion starts at 6 and ends once it has produced 400, which adds 395 rows to the
        // five already there.
        SqliteFile other(path);
        QVERIFY(other.exec("WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 400) INSERT INTO Trains (train_id, Reporting_Mark) "
                           "SELECT i, 'M' || i FROM n"));
    }
    WindowDriver window;
    QVERIFY(window.open(path));
    QTableView *table = window.table();
    table->scrollTo(window.model()->index(199, 0), QAbstractItemView::PositionAtTop);
    const QString top = table->indexAt(QPoint(0, 0)).data().toString();
    QCOMPARE(top, QString("M200"));
    window.clickCell(table->rowAt(table->viewport()->height() / 2), RoadNumberColumn);
    window.clickCell(table->rowAt(table->viewport()->height() / 2) + 2, RoadNumberColumn,
                     Qt::ControlModifier);
    // Names cells by mark and column, not by row, because deletions above move them: M200 goes
    // from row 199 to 179 when 20 rows before it go. Sorting removes any dependence on the order
    // selectedIndexes() returns.
    auto marks = [&](const QModelIndexList &indexes) {
        QStringList texts;
        for (const QModelIndex &index : indexes)
            texts << window.model()->index(index.row(), 0).data().toString()
                    + QString(":%1").arg(index.column());
        texts.sort();
        return texts;
    };
    const QStringList selected = marks(table->selectionModel()->selectedIndexes());
    QCOMPARE(selected.size(), 2);
    const QStringList current = marks({table->currentIndex()});

    SqliteFile other(path);
    QVERIFY(other.exec(sql));
    // Has to come before the three comparisons: a window that had not taken in the change would
    // pass them without effort.
    window.checkMatchesFile(path);
    QCOMPARE(table->indexAt(QPoint(0, 0)).data().toString(), top);
    QCOMPARE(marks(table->selectionModel()->selectedIndexes()), selected);
    QCOMPARE(marks({table->currentIndex()}), current);
}

// Each mending statement reverses its breaking one. 5000000000 is above 4294967295, so it fits no
// 32-bit integer, while SQLite's 64-bit row ids accept it.
void TestSharedChanges::statusWhenNotFollowing_data()
{
    QTest::addColumn<QString>("breaking");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("mending");
    QTest::newRow("train_id beyond 32 bits")
        << "INSERT INTO Trains (train_id, Reporting_Mark, Cost) VALUES (5000000000, 'W', 999)"
        << "Not following the file: train_id 5000000000 does not fit in 32 bits"
        << "DELETE FROM Trains WHERE train_id = 5000000000";
    QTest::newRow("no Trains table") << "ALTER TABLE Trains RENAME TO Kept"
                                     << "Not following the file: no such table: Trains"
                                     << "ALTER TABLE Kept RENAME TO Trains";
}

void TestSharedChanges::statusWhenNotFollowing()
{
    QFETCH(QString, breaking);
    QFETCH(QString, message);
    QFETCH(QString, mending);
    WindowDriver window;
    QVERIFY(window.open(path));
    const QVector<QVariantList> before = shownRows(window.model());
    SqliteFile other(path);
    QVERIFY(other.exec(breaking));
    ModalScript script;
    QTRY_COMPARE(statusText(window), message);
    // The rows stay as shown, and nothing else is said.
    QCOMPARE(shownRows(window.model()), before);
    QCOMPARE(script.seen().size(), 0);

    // The extra UPDATE makes the file differ from the rows shown during the break, so the check
    // below fails if the message went away without the rows being read again.
    QVERIFY(other.exec(mending + "; UPDATE Trains SET Notes = 'mended' WHERE train_id = 1"));
    QTRY_COMPARE(statusText(window), QString());
    window.checkMatchesFile(path);
    QCOMPARE(script.seen().size(), 0);
}

void TestSharedChanges::zeroByteNoteEditedAtEnd()
{
    {
        SqliteFile other(path);
        QVERIFY(other.exec("UPDATE Trains SET Notes = CAST(X'6265666f726500616674657200' AS TEXT) "
                           "WHERE train_id = 2"));
    }
    WindowDriver window;
    QVERIFY(window.open(path));
    QVERIFY(window.openEditor(1, NotesColumn));
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, "+X");
    QVERIFY(window.pressEnter(1, NotesColumn));
    SqliteFile check(path);
    // The cast to BLOB keeps the bytes after the first zero in the result. The length is spelled
    // out for the same reason: 13 bytes of note and 2 typed make 15, where the bare literal would
    // end at its first zero byte.
    QCOMPARE(check.value("SELECT CAST(Notes AS BLOB) FROM Trains WHERE train_id = 2").toByteArray(),
             QByteArray("before\0after\0+X", 15));
}

void TestSharedChanges::textSetThroughAccessibility()
{
    WindowDriver window;
    QVERIFY(window.open(path));
    QVERIFY(window.openEditor(2, TypeColumn));
    QAccessibleInterface *editor
        = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    QVERIFY(editor);
    // Replaces the text without any key event, so the editor has to count this as an edit for
    // Enter to store it.
    editor->setText(QAccessible::Value, "Dictated tank");
    QVERIFY(window.pressEnter(2, TypeColumn));
    SqliteFile check(path);
    QCOMPARE(check.value("SELECT Type FROM Trains WHERE train_id = 3").toByteArray(),
             QByteArray("Dictated tank"));
}

QTEST_MAIN(TestSharedChanges)
#include "tst_sharedchanges.moc"
