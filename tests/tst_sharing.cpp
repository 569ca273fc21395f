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

// Another program's transaction on a connection and a thread of its own: begun (with its
// change) when start returns, committed holdMs later.
class LockHolder
{
public:
    LockHolder(const QString &path, const QString &sql, int holdMs)
        : path(QFile::encodeName(path).toStdString()), sql(sql.toStdString()), holdMs(holdMs)
    {
    }
    ~LockHolder() { finish(); }

    // True once the transaction holds its lock.
    bool start()
    {
        std::future<bool> held = heldPromise.get_future();
        thread = std::thread([this] { run(); });
        return held.get();
    }
    // True when the transaction was committed.
    bool finish()
    {
        if (thread.joinable())
            thread.join();
        return committed;
    }

private:
    void run()
    {
        sqlite3 *db = nullptr;
        // Its commit waits for the window's short reads, as another program's would.
        bool held = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_busy_timeout(db, 10000) == SQLITE_OK
            && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        heldPromise.set_value(held);
        if (held) {
            // How long the other program keeps the file, not a wait for a condition.
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        sqlite3_close_v2(db);
    }

    std::string path;
    std::string sql;
    int holdMs;
    std::thread thread;
    std::promise<bool> heldPromise;
    bool committed = false;
};

bool waitCursorShown()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace

// Another program uses the catalogue while the window has it open: a lock it holds for a
// moment costs the user nothing, and a lock it keeps costs one box and no typed text.
class TestSharing : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void momentaryLock_data();
    void momentaryLock();
    void lockBeyondTheBound_data();
    void lockBeyondTheBound();
    void waitCursorEachTime();

private:
    CatalogueFolder dir;
    QString path;
};

void TestSharing::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("five.db", fiveTrains());
}

void TestSharing::momentaryLock_data()
{
    QTest::addColumn<QString>("command");
    // What the other program holds: a write for the writes, an exclusive lock for the reads,
    // since a reserved lock does not stop a reader.
    QTest::newRow("typed cell edit") << "edit";
    QTest::newRow("New Record") << "new";
    QTest::newRow("Delete Selected after Yes") << "delete";
    QTest::newRow("Open Database") << "open";
    QTest::newRow("New Database") << "create";
}

void TestSharing::momentaryLock()
{
    // Long enough that the command starts while it is held on any machine, short enough to
    // stay well inside the command's bound of three seconds.
    const int holdMs = 1200;
    QFETCH(QString, command);
    const QString change = "UPDATE Trains SET Notes = 'other program' WHERE train_id = 5";
    WindowDriver window;
    bool waited = false;
    std::unique_ptr<ModalScript> script;
    int expectedWindows = 0;

    if (command == "open" || command == "create") {
        QString target = path;
        if (command == "create") {
            // An SQLite file without a catalogue, which New Database adds to.
            target = dir->filePath("plain-" + QFileInfo(path).fileName());
            SqliteFile plain(target);
            QVERIFY(plain.exec("CREATE TABLE Other (x); INSERT INTO Other VALUES (1)"));
        }
        const QString sql = command == "create" ? "BEGIN EXCLUSIVE; INSERT INTO Other VALUES (2)"
                                                : "BEGIN EXCLUSIVE; " + change;
        LockHolder other(target, sql, holdMs);
        script = std::make_unique<ModalScript>();
        script->chooseFile(target);
        ++expectedWindows;
        QVERIFY(other.start());
        window.trigger(command == "open" ? "actionOpen_Database" : "actionNew_Database");
        // The cursor comes back once the window handles events again.
        waited = waitCursorShown();
        QVERIFY(other.finish());
        if (command == "create") {
            SqliteFile check(target);
            QCOMPARE(check.value("SELECT COUNT(*) FROM Other").toInt(), 2);
            QCOMPARE(check.value("SELECT COUNT(*) FROM Trains").toInt(), 0);
        }
        QVERIFY(window.model());
        path = target;
    } else {
        QVERIFY(window.open(path));
        script = std::make_unique<ModalScript>();
        LockHolder other(path, "BEGIN IMMEDIATE; " + change, holdMs);
        // The moment the store has written: the cursor is restored only later.
        QObject::connect(window.trainModel(), &TrainTableModel::totalsChanged,
                         [&] { waited = waited || waitCursorShown(); });
        if (command == "edit") {
            QWidget *editor = window.openEditor(1, NotesColumn);
            QVERIFY(editor);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClicks(QApplication::focusWidget(), " typed");
            QVERIFY(other.start());
            // The view commits from a queued call, which runs while the lock is held.
            QVERIFY(window.pressEnter(1, NotesColumn));
        } else if (command == "new") {
            QVERIFY(other.start());
            window.click("pushButton");
        } else {
            window.clickCell(2, 0);
            script->then([&](QWidget *box) {
                if (!other.start())
                    ModalScript::stepFailed(box, "the other program could not take its lock");
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
            });
            ++expectedWindows;
            window.click("deleteButton");
        }
        QVERIFY(other.finish());
        SqliteFile check(path);
        if (command == "edit")
            QCOMPARE(check.value("SELECT Notes FROM Trains WHERE train_id = 2").toByteArray(),
                     QByteArray("second typed"));
        else if (command == "new")
            QCOMPARE(check
                         .value("SELECT COUNT(*) FROM Trains WHERE train_id = 6 AND "
                                "Reporting_Mark = 'NEW'")
                         .toInt(),
                     1);
        else
            QCOMPARE(check.value("SELECT COUNT(*) FROM Trains WHERE train_id = 3").toInt(), 0);
    }
    // The command waited for the lock and then went through: no box, the other program's
    // change kept.
    QVERIFY2(waited, "the command did not wait for the lock");
    QTRY_VERIFY(!waitCursorShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();
    QVERIFY(script->finished());
    QCOMPARE(script->seen().size(), expectedWindows);
    if (command != "create") {
        SqliteFile check(path);
        QCOMPARE(check.value("SELECT Notes FROM Trains WHERE train_id = 5").toByteArray(),
                 QByteArray("other program"));
    }
    window.checkMatchesFile(path);
}

void TestSharing::lockBeyondTheBound_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("Enter tries again") << false;
    QTest::newRow("Escape gives up") << true;
}

void TestSharing::lockBeyondTheBound()
{
    QFETCH(bool, giveUp);
    WindowDriver window;
    QVERIFY(window.open(path));
    QVERIFY(window.openEditor(1, NotesColumn));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), " typed");

    // A lock held until this test lets it go outlasts any wait.
    SqliteFile other(path);
    QVERIFY(other.exec("BEGIN IMMEDIATE; UPDATE Trains SET Cost = 99 WHERE train_id = 4"));
    ModalScript script;
    BoxSeen box;
    script.then(noteBox(&box, QMessageBox::Ok));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(script.waitFinished(15000));
    QCOMPARE(box.title, QString("ERROR"));
    QCOMPARE(box.text, QString("Can't execute prepared statement: database is locked"));

    // One box, and the editor open again on the same cell with what was typed.
    const QModelIndex cell = window.model()->index(1, NotesColumn);
    QTRY_VERIFY(window.table()->indexWidget(cell));
    auto *reopened = qobject_cast<QLineEdit *>(window.table()->indexWidget(cell));
    QVERIFY(reopened);
    QCOMPARE(reopened->text(), QString("second typed"));
    QCOMPARE(script.seen().size(), 1);
    QVERIFY(other.exec("COMMIT"));

    QVERIFY(window.activate());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(reopened));
    QTest::keyClick(reopened, giveUp ? Qt::Key_Escape : Qt::Key_Return);
    QTRY_VERIFY(!window.table()->indexWidget(cell));
    SqliteFile check(path);
    QCOMPARE(check.value("SELECT Notes FROM Trains WHERE train_id = 2").toByteArray(),
             giveUp ? QByteArray("second") : QByteArray("second typed"));
    QCOMPARE(check.value("SELECT Cost FROM Trains WHERE train_id = 4").toInt(), 99);
    QCOMPARE(script.seen().size(), 1);
    window.checkMatchesFile(path);
}

void TestSharing::waitCursorEachTime()
{
    // Every command that waits shows the wait cursor, the second one too.
    WindowDriver window;
    QVERIFY(window.open(path));
    bool waited = false;
    QObject::connect(window.trainModel(), &TrainTableModel::totalsChanged,
                     [&] { waited = waited || waitCursorShown(); });
    for (int command = 1; command <= 2; ++command) {
        waited = false;
        LockHolder other(path, "BEGIN IMMEDIATE; UPDATE Trains SET Cost = 1 WHERE train_id = 1",
                         1200);
        QVERIFY(other.start());
        window.click("pushButton");
        QVERIFY2(waited, qPrintable(QString("command %1 showed no wait cursor").arg(command)));
        QVERIFY(other.finish());
        QTRY_VERIFY(!waitCursorShown());
    }
    QCOMPARE(window.model()->rowCount(), 7);
}

QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
