// How long a command waits for another program's lock: one bound for the whole action of the
// user, set afresh for each action, and no wait at all for a follow.

#include "cataloguefolder.h"
#include "dbaccess.h"
#include "sqlitefile.h"
#include "threetrains.h"

#include <QtTest>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Another program's write lock on a thread of its own: held once start returns, committed
// holdMs later.
class WriteLock
{
public:
    WriteLock(const QString &path, int holdMs)
        : path(QFile::encodeName(path).toStdString()), holdMs(holdMs)
    {
    }
    ~WriteLock()
    {
        if (thread.joinable())
            thread.join();
    }

    bool start()
    {
        std::future<bool> held = heldPromise.get_future();
        thread = std::thread([this] {
            sqlite3 *db = nullptr;
            const bool ok
                = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                && sqlite3_busy_timeout(db, 10000) == SQLITE_OK
                && sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            heldPromise.set_value(ok);
            if (ok) {
                // How long the other program keeps the file, not a wait for a condition.
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            sqlite3_close_v2(db);
        });
        return held.get();
    }

private:
    std::string path;
    int holdMs;
    std::promise<bool> heldPromise;
    std::thread thread;
};

} // namespace

class TestLockWait : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void laterCommandWaitsAgain();
    void followNeverWaits();
    void eachCommandTellsItsWait();
    void newDatabaseWaitsOneBound();
    void oneBoundForAnAction();

private:
    CatalogueFolder dir;
    QString path;
};

void TestLockWait::init()
{
    QVERIFY(dir.begin());
    path = dir.catalogue("three.db", threeTrains());
}

void TestLockWait::laterCommandWaitsAgain()
{
    // A command long after the open still gets its whole bound: the open's own ended.
    int waits = 0;
    DBAccess db(QFile::encodeName(path).constData(), false, [&] { ++waits; });
    // Past the bound of the open itself.
    QTest::qWait(DBAccess::defaultLockTimeout + 300);
    WriteLock other(path, 100);
    QVERIFY(other.start());
    QVERIFY(db.newRecord());
    QCOMPARE(waits, 1);
    QCOMPARE(db.getListSize(), 4);
}

void TestLockWait::followNeverWaits()
{
    int waits = 0;
    DBAccess db(QFile::encodeName(path).constData(), false, [&] { ++waits; });
    // Right after a command of the user, another program takes the file.
    db.newRecord();
    SqliteFile other(path);
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'other' WHERE train_id = 7; BEGIN EXCLUSIVE; "
                       "UPDATE Trains SET Notes = 'held' WHERE train_id = 9"));
    QCOMPARE(db.followStep(), FollowStatus::Locked);
    QCOMPARE(waits, 0);
    QVERIFY(other.exec("COMMIT"));
    QCOMPARE(db.followStep(), FollowStatus::Followed);
}

void TestLockWait::eachCommandTellsItsWait()
{
    // The window shows its wait cursor for every command that waits, not only the first.
    int waits = 0;
    DBAccess db(QFile::encodeName(path).constData(), false, [&] { ++waits; });
    for (int command = 1; command <= 2; ++command) {
        WriteLock other(path, 100);
        QVERIFY(other.start());
        QVERIFY(db.newRecord());
        QCOMPARE(waits, command);
    }
}

void TestLockWait::newDatabaseWaitsOneBound()
{
    // Creating the table and reading it back share the one bound of New Database.
    const QString plain = dir->filePath("plain.db");
    SqliteFile other(plain);
    QVERIFY(other.exec("CREATE TABLE Other (x); BEGIN EXCLUSIVE; INSERT INTO Other VALUES (1)"));
    int waits = 0;
    QString message;
    try {
        DBAccess db(QFile::encodeName(plain).constData(), true, [&] { ++waits; });
    } catch (const DBException &e) {
        message = QString::fromUtf8(e.getMessage());
    }
    QCOMPARE(message, QString("Can't create database: database is locked"));
    QCOMPARE(waits, 1);
}

void TestLockWait::oneBoundForAnAction()
{
    int waits = 0;
    DBAccess db(QFile::encodeName(path).constData(), false, [&] { ++waits; });
    db.setLockTimeout(300);
    SqliteFile other(path);
    QVERIFY(other.exec("BEGIN EXCLUSIVE; UPDATE Trains SET Cost = 1 WHERE train_id = 7"));
    {
        // Both figures in one action: the second finds the bound spent and fails at once.
        const Command action = db.command();
        QVERIFY_EXCEPTION_THROWN(db.getRecordCount(), DBException);
        QVERIFY_EXCEPTION_THROWN(db.getTotalCost(), DBException);
    }
    QCOMPARE(waits, 1);
    // The next action has a bound of its own.
    QVERIFY_EXCEPTION_THROWN(db.getRecordCount(), DBException);
    QCOMPARE(waits, 2);
    QVERIFY(other.exec("ROLLBACK"));
}

QTEST_MAIN(TestLockWait)
#include "tst_lockwait.moc"
