#include "cataloguefolder.h"
#include "dbaccess.h"
#include "hostilecatalogue.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "windowdriver.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

// Catalogues from someone else whose Trains runs more than it shows, opened through the
// window: a view that turns slow stops being followed without holding the window, and a
// trigger of SQLite's own statements runs as before.
class TestHostileViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void slowFollowStops();
    void triggerOfSqlitesOwn();

private:
    CatalogueFolder dir;
};

void TestHostileViews::init()
{
    QVERIFY(dir.begin());
    // Every connection of the process has sleep_ms, the window's among them.
    QCOMPARE(sqlite3_auto_extension(sleepEntry()), SQLITE_OK);
}

void TestHostileViews::cleanup()
{
    sqlite3_cancel_auto_extension(sleepEntry());
    dir.end();
}

void TestHostileViews::slowFollowStops()
{
    // Trains reads quickly until another program makes it take minutes.
    const QString path = dir->filePath("slow.db");
    QVERIFY(SqliteFile(path).exec(
        QString("CREATE TABLE Stock %1; CREATE TABLE Slowness (n INTEGER);"
                " INSERT INTO Slowness VALUES (0);"
                " INSERT INTO Stock VALUES (1, 'UP', 1, 'Boxcar', 10, 'a'), (2, 'SP', 2, 'Tank',"
                " 20, 'b');"
                " CREATE VIEW Trains AS SELECT * FROM Stock WHERE (WITH RECURSIVE c(x) AS"
                " (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < (SELECT n FROM Slowness))"
                " SELECT count(*) FROM c) > 0")
            .arg(trainsColumns)));
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QCOMPARE(driver.model()->rowCount(), 2);

    // The window's event loop runs throughout: the longest gap between two ticks says.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(20);
    connect(&ticks, &QTimer::timeout,
            [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticks.start();

    QVERIFY(SqliteFile(path).exec("UPDATE Slowness SET n = 1000000000"));
    const QString tooLong = "Trains takes too long to read; the table is not following it.";
    QTRY_COMPARE_WITH_TIMEOUT(driver.window.statusBar()->currentMessage(), tooLong, 10000);
    QCOMPARE(driver.model()->rowCount(), 2);
    QVERIFY2(longestGap < 3000, qPrintable(QString::number(longestGap)));
    // Looks at the file go on without reading it again: a read would hold the window for
    // the whole budget.
    longestGap = 0;
    sinceTick.restart();
    QSignalSpy looks(driver.window.findChild<QTimer *>("followTimer"), &QTimer::timeout);
    QTRY_VERIFY(looks.count() >= 3);
    QVERIFY2(longestGap < DBAccess::defaultFollowBudget, qPrintable(QString::number(longestGap)));
    QCOMPARE(driver.window.statusBar()->currentMessage(), tooLong);

    // A command on the file ends within one action's lock budget.
    QElapsedTimer command;
    command.start();
    const QStringList errors = driver.newRecord();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(command.elapsed() < DBAccess::defaultLockTimeout,
             qPrintable(QString::number(command.elapsed())));
    QCOMPARE(SqliteFile(path).value("SELECT COUNT(*) FROM Stock").toInt(), 2);
}

void TestHostileViews::triggerOfSqlitesOwn()
{
    // A trigger of SQLite's own statements runs as before: what it changed beyond the
    // command is read again, and Undo puts back the user's own record only.
    const QString path = dir->filePath("trains.db");
    makeCatalogue(path, threeTrains());
    QVERIFY(SqliteFile(path).exec("CREATE TRIGGER more AFTER DELETE ON Trains WHEN OLD.train_id"
                                  " = 7 BEGIN DELETE FROM Trains WHERE train_id = 9; END"));
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(driver.deleteRow(0).isEmpty());
    QCOMPARE(storedTrains(path).size(), 1);
    QTRY_COMPARE(driver.model()->rowCount(), 1);
    QTRY_COMPARE(driver.count(), QString("1"));
    driver.trigger("actionUndo");
    const QVector<QVariantList> stored = storedTrains(path);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0][0].toInt(), 7);
    QCOMPARE(stored[1][0].toInt(), 12);
    QTRY_COMPARE(driver.count(), QString("2"));
    driver.checkMatchesFile(path);
}

QTEST_MAIN(TestHostileViews)
#include "tst_hostileviews.moc"
