#include "announcedrows.h"
#include "cataloguefolder.h"
#include "dbaccess.h"
#include "followcontroller.h"
#include "following.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "threetrains.h"
#include "trainrecord.h"
#include "traintablemodel.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <map>

namespace {

// Runs the statements in the sqlite3 shell, another process.
bool shell(const QString &path, const QString &sql)
{
    QProcess process;
    process.start("sqlite3", {path, sql});
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning("sqlite3: %s", process.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

// Another connection commits while the catalogue is open: the window follows by itself
// without losing an open editor, the selection or the scroll position.
class TestFollowWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowFollows_data();
    void windowFollows();
    void openEditorSurvives();
    void editorOnRowDeletedElsewhere();
    void selectionStaysOnRecord();
    void deleteWhileOthersCommit_data();
    void deleteWhileOthersCommit();
    void scrollStaysOnRecord();
    void readUnderWayWaitsForEditor();

private:
    CatalogueFolder dir;
    QString path;
};

void TestFollowWindow::initTestCase()
{
    registerModelSignalTypes();
}

void TestFollowWindow::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("five.db", fiveTrains());
}

void TestFollowWindow::windowFollows_data()
{
    QTest::addColumn<bool>("otherProcess");
    QTest::addColumn<QString>("sql");

    const QString changes[][2] = {
        {"insert", "INSERT INTO Trains VALUES (9, 'SP', 1, 'Tank', 5, 'new')"},
        {"delete", "DELETE FROM Trains WHERE train_id = 2"},
        {"update",
         "UPDATE Trains SET Notes = 'secretary: sold to Bob', Cost = 99 "
         "WHERE train_id = 3"},
        {"several",
         "BEGIN; DELETE FROM Trains WHERE train_id IN (1, 5);"
         "UPDATE Trains SET Reporting_Mark = 'X' WHERE train_id = 3;"
         "INSERT INTO Trains VALUES (20, 'Y', 2, 'Z', 1000, 'w'); COMMIT"},
    };
    for (const auto &change : changes) {
        QTest::addRow("connection, %s", qPrintable(change[0])) << false << change[1];
        QTest::addRow("sqlite3 shell, %s", qPrintable(change[0])) << true << change[1];
    }
}

void TestFollowWindow::windowFollows()
{
    QFETCH(bool, otherProcess);
    QFETCH(QString, sql);

    WindowDriver window;
    QVERIFY(window.open(path));
    AnnouncedRows announced(window.model());
    if (otherProcess) {
        if (QStandardPaths::findExecutable("sqlite3").isEmpty())
            QSKIP("no sqlite3 shell on this system's PATH");
        QVERIFY(shell(path, sql));
    } else {
        SqliteFile other(path);
        QVERIFY(other.exec(sql));
    }
    // Within the time, by the window's own timer: table and totals show the file.
    QVERIFY(QTest::qWaitFor([&] { return shownRows(window.model()) == expectedRows(path); }));
    window.checkMatchesFile(path);
    // The view was told of every change.
    checkAnnouncedRows(announced, window.model());
}

void TestFollowWindow::openEditorSurvives()
{
    WindowDriver window;
    QVERIFY(window.open(path));
    QTimer *timer = window.window.findChild<QTimer *>("followTimer");
    QVERIFY(timer);

    // An editor on the Notes of train_id 3, with text typed and not yet entered.
    const QModelIndex index = window.model()->index(2, 4);
    QWidget *editor = window.openEditor(index.row(), index.column());
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "typed while another program commits");

    {
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 1;"
                           "UPDATE Trains SET Cost = 1234 WHERE train_id = 3;"
                           "INSERT INTO Trains VALUES (9, 'SP', 1, 'Tank', 5, 'new')"));
    }
    // Several ticks pass: the table waits, and the editor keeps its text.
    QSignalSpy ticks(timer, &QTimer::timeout);
    QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 3; }));
    QCOMPARE(window.table()->indexWidget(index), editor);
    QCOMPARE(editor->property("text").toString(), QString("typed while another program commits"));
    QCOMPARE(window.model()->rowCount(), fiveTrains().size());

    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !window.table()->indexWidget(index); }));
    // The text reached the record it was typed into, with the other program's cost kept,
    // and the table now shows the file.
    SqliteFile check(path);
    QCOMPARE(check.value("SELECT Notes FROM Trains WHERE train_id = 3").toByteArray(),
             QByteArray("typed while another program commits"));
    QCOMPARE(check.value("SELECT Cost FROM Trains WHERE train_id = 3").toLongLong(), 1234LL);
    window.checkMatchesFile(path);
}

void TestFollowWindow::editorOnRowDeletedElsewhere()
{
    WindowDriver window;
    QVERIFY(window.open(path));
    const QModelIndex index = window.model()->index(1, 4);
    QWidget *editor = window.openEditor(index.row(), index.column());
    QVERIFY(editor);
    QTest::keyClicks(editor, " and more");
    const QString editedText = qobject_cast<QLineEdit *>(editor)->text();
    {
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 2"));
    }
    const QVector<QVariantList> before = storedTrains(path);
    QApplication::clipboard()->setText("before");
    // Enter: the row is gone, which the "ERROR" box says; no other row takes the text, and
    // declining to add the record again leaves the text on the clipboard.
    ModalScript script;
    BoxSeen box;
    script.then(noteBox(&box, QMessageBox::No));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(script.waitFinished());
    QCOMPARE(box.title, QString("ERROR"));
    QVERIFY2(box.text.startsWith("Can't execute prepared statement: the row with train_id 2 is "
                                 "no longer in the file"),
             qPrintable(box.text));
    QVERIFY2(box.text.contains("clipboard"), qPrintable(box.text));
    QCOMPARE(storedTrains(path), before);
    QCOMPARE(QApplication::clipboard()->text(), editedText);
    QCOMPARE(window.find<QStatusBar>("statusBar")->currentMessage(),
             QString("What you typed is on the clipboard."));
    // Nor does its editor open again on the record that has moved into the row.
    QCoreApplication::processEvents();
    const auto editors = window.table()->viewport()->findChildren<QLineEdit *>();
    QVERIFY(std::none_of(editors.begin(), editors.end(),
                         [](const QLineEdit *open) { return open->isVisible(); }));
    window.checkMatchesFile(path);
}

void TestFollowWindow::selectionStaysOnRecord()
{
    WindowDriver window;
    QVERIFY(window.open(path));
    window.clickCell(3, 1);
    QCOMPARE(cellText(window.model(), 3, 0), QString("CN"));

    SqliteFile other(path);
    QVERIFY(other.exec("DELETE FROM Trains WHERE train_id IN (1, 2);"
                       "INSERT INTO Trains VALUES (9, 'SP', 1, 'Tank', 5, 'new')"));
    QVERIFY(QTest::qWaitFor([&] { return window.model()->rowCount() == 4; }));
    const QModelIndexList selected = window.table()->selectionModel()->selectedIndexes();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 1);
    QCOMPARE(selected.first().column(), 1);
    QCOMPARE(window.table()->currentIndex(), selected.first());
    QCOMPARE(cellText(window.model(), selected.first().row(), 0), QString("CN"));

    // Delete Selected after the follow deletes the record that was selected.
    ModalScript script;
    script.press(QMessageBox::Yes);
    window.click("deleteButton");
    QVERIFY(script.finished());
    QCOMPARE(other.value("SELECT COUNT(*) FROM Trains WHERE Reporting_Mark = 'CN'").toInt(), 0);
    QCOMPARE(other.value("SELECT COUNT(*) FROM Trains").toInt(), 3);
    window.checkMatchesFile(path);
}

void TestFollowWindow::deleteWhileOthersCommit_data()
{
    QTest::addColumn<QList<int>>("selectedRows");
    QTest::addColumn<QString>("beforeCommand");
    QTest::addColumn<QString>("duringQuestion");
    QTest::addColumn<QList<qlonglong>>("remaining");
    // Rows above the selection go right before the command and again while the user reads
    // the question: the rows move twice under the selection.
    QTest::newRow("rows move twice")
        << QList<int> {2} << "DELETE FROM Trains WHERE train_id = 1"
        << "DELETE FROM Trains WHERE train_id = 2" << QList<qlonglong> {4, 5};
    // The question is about UP and CN, and another program deletes UP meanwhile: CN goes,
    // as asked, and no other record takes UP's place.
    QTest::newRow("asked-about record gone")
        << QList<int> {1, 3} << QString() << "DELETE FROM Trains WHERE train_id = 2"
        << QList<qlonglong> {1, 3, 5};
}

void TestFollowWindow::deleteWhileOthersCommit()
{
    QFETCH(QList<int>, selectedRows);
    QFETCH(QString, beforeCommand);
    QFETCH(QString, duringQuestion);
    QFETCH(QList<qlonglong>, remaining);
    WindowDriver window;
    QVERIFY(window.open(path));
    window.clickCell(selectedRows.first(), 0);
    for (int row : selectedRows.mid(1))
        window.clickCell(row, 0, Qt::ControlModifier);
    SqliteFile other(path);
    if (!beforeCommand.isEmpty())
        QVERIFY(other.exec(beforeCommand));
    ModalScript script;
    script.then([&](QWidget *box) {
        QVERIFY(other.exec(duringQuestion));
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
    });
    window.click("deleteButton");
    QVERIFY(script.finished());
    QVector<QVariantList> expected;
    for (qlonglong id : remaining)
        expected << QVariantList {id};
    QCOMPARE(other.rows("SELECT train_id FROM Trains ORDER BY train_id"), expected);
    window.checkMatchesFile(path);
}

void TestFollowWindow::scrollStaysOnRecord()
{
    {
        SqliteFile other(path);
        QVERIFY(other.exec("WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 300) INSERT INTO Trains (train_id, Reporting_Mark) "
                           "SELECT i, 'M' || i FROM n"));
    }
    WindowDriver window;
    QVERIFY(window.open(path));
    QTableView *table = window.table();
    table->scrollTo(window.model()->index(150, 0), QAbstractItemView::PositionAtTop);
    const QString topMark = table->indexAt(QPoint(0, 0)).data().toString();
    QCOMPARE(topMark, QString("M151"));

    SqliteFile other(path);
    QVERIFY(other.exec("DELETE FROM Trains WHERE train_id <= 20"));
    QVERIFY(QTest::qWaitFor([&] { return window.model()->rowCount() == 280; }));
    QCOMPARE(table->indexAt(QPoint(0, 0)).data().toString(), topMark);
}

void TestFollowWindow::readUnderWayWaitsForEditor()
{
    // A read in two parts: the editor that opens after the first one keeps the rows as they
    // are until it closes.
    Following following(path);
    following.db.setChunkRows(3);
    QTableView view;
    view.setModel(&following.model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStatusBar statusBar;
    FollowController controller(&view, &statusBar, nullptr);
    controller.setModel(&following.model);
    auto *readOn = controller.findChild<QTimer *>("followReadTimer");
    const QVector<QVariantList> before = shownRows(&following.model);
    SqliteFile other(path);
    QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 5"));

    QVERIFY(QMetaObject::invokeMethod(&controller, "lookAtFile"));
    QVERIFY(readOn->isActive());
    view.edit(following.model.index(0, NotesColumn));
    QVERIFY(view.indexWidget(following.model.index(0, NotesColumn))
            || view.viewport()->findChild<QWidget *>());
    QVERIFY(QMetaObject::invokeMethod(&controller, "readOn"));
    QVERIFY(!readOn->isActive());
    QCOMPARE(shownRows(&following.model), before);

    // Once it is closed, the next look goes on.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_COMPARE(following.model.rowCount(), 4);
    QCOMPARE(shownRows(&following.model), expectedRows(path));
    checkAnnouncedRows(following.announced, &following.model);
}

QTEST_MAIN(TestFollowWindow)
#include "tst_followwindow.moc"
