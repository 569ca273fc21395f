// Another connection or another process commits while the catalogue is open: the model
// shows the file as it is, announcing exactly what changed, and the window follows by itself
// without losing an open editor, the selection or the scroll position.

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

// Signals of a model, counted by kind.
struct Announcements
{
    explicit Announcements(QAbstractItemModel *model)
        : removed(model, &QAbstractItemModel::rowsRemoved),
          inserted(model, &QAbstractItemModel::rowsInserted),
          changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset),
          layout(model, &QAbstractItemModel::layoutChanged)
    {
    }
    int total() const
    {
        return removed.size() + inserted.size() + changed.size() + reset.size() + layout.size();
    }
    QSignalSpy removed, inserted, changed, reset, layout;
};

QString cellText(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data().toString();
}

} // namespace

class TestFollow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void followsOtherConnection_data();
    void followsOtherConnection();
    void nothingChangedSendsNothing();
    void idsThatAreNoKey();
    void editOfRowDeletedElsewhere();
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

void TestFollow::initTestCase()
{
    registerModelSignalTypes();
}

void TestFollow::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("five.db", fiveTrains());
}

void TestFollow::followsOtherConnection_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("changed");
    // Runs of removed rows from several places come as one layout change.
    QTest::addColumn<int>("layout");

    QTest::newRow("insert") << "INSERT INTO Trains VALUES (9, 'SP', 1, 'Tank', 5, 'new')" << 0 << 1
                            << 0 << 0;
    QTest::newRow("delete first") << "DELETE FROM Trains WHERE train_id = 1" << 1 << 0 << 0 << 0;
    QTest::newRow("delete middle") << "DELETE FROM Trains WHERE train_id = 3" << 1 << 0 << 0 << 0;
    QTest::newRow("delete all") << "DELETE FROM Trains" << 1 << 0 << 0 << 0;
    QTest::newRow("update notes") << "UPDATE Trains SET Notes = 'secretary: sold to Bob' "
                                     "WHERE train_id = 2"
                                  << 0 << 0 << 1 << 0;
    QTest::newRow("update to values no record holds")
        << "UPDATE Trains SET Cost = 70000, Road_Num = 'abc', Type = NULL WHERE train_id = 4" << 0
        << 0 << 1 << 0;
    // Two runs of removed rows, two changed rows apart, two rows added.
    QTest::newRow("several at once") << "BEGIN; DELETE FROM Trains WHERE train_id IN (1, 4);"
                                        "UPDATE Trains SET Cost = 7 WHERE train_id IN (2, 5);"
                                        "INSERT INTO Trains VALUES (10, 'A', 1, 'B', 2, 'C');"
                                        "INSERT INTO Trains (Reporting_Mark) VALUES ('D');"
                                        "COMMIT"
                                     << 0 << 1 << 2 << 1;
}

void TestFollow::followsOtherConnection()
{
    QFETCH(QString, sql);
    QFETCH(int, removed);
    QFETCH(int, inserted);
    QFETCH(int, changed);
    QFETCH(int, layout);

    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    std::map<qlonglong, const TrainRecord *> borrowed;
    for (int row = 0; row < db.getListSize(); ++row)
        borrowed[db.getRecord(row)->getId()] = db.getRecord(row);

    SqliteFile other(path);
    QVERIFY(other.exec(sql));
    // Until the follow the table is the list as it was announced: no empty row, no hidden
    // record.
    QCOMPARE(model.rowCount(), fiveTrains().size());
    Announcements seen(&model);
    QVERIFY(model.follow());

    QCOMPARE(seen.removed.size(), removed);
    QCOMPARE(seen.inserted.size(), inserted);
    QCOMPARE(seen.changed.size(), changed);
    QCOMPARE(seen.reset.size(), 0);
    QCOMPARE(seen.layout.size(), layout);
    checkModelMatchesFile(&model, path);
    // Every record still in the file is the same object, updated in place.
    for (int row = 0; row < db.getListSize(); ++row) {
        const TrainRecord *record = db.getRecord(row);
        const auto before = borrowed.find(record->getId());
        if (before != borrowed.end())
            QCOMPARE(record, before->second);
    }
    QCOMPARE(db.getRecordCount(), other.value("SELECT COUNT(*) FROM Trains").toInt());
    QCOMPARE(db.getTotalCost(), other.value("SELECT TOTAL(Cost) FROM Trains").toLongLong());
    // Once followed, a second follow finds nothing to do.
    QVERIFY(!model.follow());
    QCOMPARE(seen.total(), removed + inserted + changed + layout);
}

void TestFollow::nothingChangedSendsNothing()
{
    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    Announcements seen(&model);
    QVERIFY(!model.follow());
    // A commit that leaves every value as it was: the file changed, no row did.
    SqliteFile other(path);
    QVERIFY(
        other.exec("BEGIN; UPDATE Trains SET Cost = Cost + 1; UPDATE Trains SET Cost = Cost - 1;"
                   "COMMIT"));
    QVERIFY(model.follow());
    QVERIFY(!model.follow());
    // Our own writes are already in the list and need no follow.
    QVERIFY(model.setData(model.index(1, 4), "mine"));
    QCOMPARE(seen.total(), 1);
    QVERIFY(!model.follow());
    QCOMPARE(seen.total(), 1);
    checkModelMatchesFile(&model, path);
}

void TestFollow::idsThatAreNoKey()
{
    // Another tool made train_id no key: one id names several rows, and each row still gets
    // a record of its own.
    const QString file = dir->filePath("nokey.db");
    {
        SqliteFile other(file);
        QVERIFY(
            other.exec("CREATE TABLE Trains (train_id INTEGER, Reporting_Mark TEXT, "
                       "Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT);"
                       "INSERT INTO Trains VALUES (1, 'A', 1, 'T', 1, 'n'), (1, 'B', 2, 'T', 2, "
                       "'n'), (2, 'C', 3, 'T', 3, 'n')"));
    }
    DBAccess db(QFile::encodeName(file).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    SqliteFile other(file);
    QVERIFY(other.exec("DELETE FROM Trains WHERE Reporting_Mark = 'A';"
                       "INSERT INTO Trains VALUES (1, 'D', 4, 'T', 4, 'n')"));
    QVERIFY(model.follow());
    QStringList marks;
    for (int row = 0; row < model.rowCount(); ++row)
        marks << cellText(&model, row, 0);
    marks.sort();
    QCOMPARE(marks, QStringList({"B", "C", "D"}));
    QCOMPARE(db.getRecordCount(), 3);
    QCOMPARE(db.getTotalCost(), 9);
}

void TestFollow::editOfRowDeletedElsewhere()
{
    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    QSignalSpy failed(&model, &TrainTableModel::writeFailed);
    {
        SqliteFile other(path);
        QVERIFY(other.exec("DELETE FROM Trains WHERE train_id IN (1, 3)"));
    }
    const QVector<QVariantList> before = storedTrains(path);
    // Row 2 showed train_id 3 when the edit began; the follow before the write takes it away
    // and the edit must reach no other row.
    QVERIFY(!model.setData(model.index(2, 4), "meant for train 3"));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(),
             QString("Can't execute prepared statement: the row with "
                     "train_id 3 is no longer in the file"));
    QCOMPARE(storedTrains(path), before);
    checkModelMatchesFile(&model, path);
    // The rows now are the file's: row 0 is train_id 2.
    QVERIFY(model.setData(model.index(0, 4), "meant for train 2"));
    SqliteFile check(path);
    QCOMPARE(check.value("SELECT Notes FROM Trains WHERE train_id = 2").toByteArray(),
             QByteArray("meant for train 2"));
}

void TestFollow::windowFollows_data()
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

void TestFollow::windowFollows()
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

void TestFollow::openEditorSurvives()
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

void TestFollow::editorOnRowDeletedElsewhere()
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

void TestFollow::selectionStaysOnRecord()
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

void TestFollow::deleteWhileOthersCommit_data()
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

void TestFollow::deleteWhileOthersCommit()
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

void TestFollow::scrollStaysOnRecord()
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

void TestFollow::readUnderWayWaitsForEditor()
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

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"
