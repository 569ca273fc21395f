// Writes that fail part-way: every change is run with its first, second, third, ... write
// (or sync) failing until it gets through, and every failure must leave the file as it was.

#include "dbaccess.h"
#include "faultvfs.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "threetrains.h"
#include "trainimport.h"
#include "traintablemodel.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>

namespace {

enum class Action { Edit, New, Delete };

// The action on the second of the three trains, through the model as the window would.
void act(Action action, DBAccess &db, TrainTableModel &model)
{
    switch (action) {
    case Action::Edit:
        db.updateNumber(db.getRecord(1), TrainField::Cost, 100);
        break;
    case Action::New:
        db.newRecord();
        break;
    case Action::Delete:
        model.removeRecord(1);
        break;
    }
}

// The action on the row, in the window as the user does it; the texts of the "ERROR" boxes.
QStringList actInWindow(Action action, WindowDriver &window, int row)
{
    switch (action) {
    case Action::Edit:
        return window.setCell(row, 4, "edited");
    case Action::New:
        return window.newRecord();
    case Action::Delete:
        return window.deleteRow(row);
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(FaultVfs::Fault)

class TestFaultsIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failingWrites_data();
    void failingWrites();
    void failingReads();
    void failedReadLearningShape();
    void changedWhileLoading_data();
    void changedWhileLoading();
    void commitMidway_data();
    void commitMidway();
    void replacedMidway_data();
    void replacedMidway();
    void lockTakenMidway_data();
    void lockTakenMidway();
    void failedNewDatabase_data();
    void failedNewDatabase();
    void followFails_data();
    void followFails();
    void damagedFileReadOnce_data();
    void damagedFileReadOnce();
    void windowFollowsAfterLock();
    void lockMidReadWaitsForNextLook();
    void timerFollowShowsNoBox_data();
    void timerFollowShowsNoBox();
    void importReplacedMidway();

private:
    QTemporaryDir dir;
};

void TestFaultsIo::initTestCase()
{
    QVERIFY(FaultVfs::install());
}

void TestFaultsIo::failingWrites_data()
{
    QTest::addColumn<FaultVfs::Fault>("fault");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("message");
    const struct
    {
        const char *name;
        FaultVfs::Fault fault;
        const char *message;
    } faults[] = {
        {"write error", FaultVfs::Fault::FailWrite, "disk I/O error"},
        {"disk full", FaultVfs::Fault::DiskFull, "database or disk is full"},
        {"sync error", FaultVfs::Fault::FailSync, "disk I/O error"},
        {"disk gone", FaultVfs::Fault::FailWritesFrom, "disk I/O error"},
        {"journal not deleted", FaultVfs::Fault::FailDelete, "disk I/O error"},
    };

    for (const auto &fault : faults) {
        for (const auto &action :
             {std::make_pair("edit", Action::Edit), std::make_pair("new", Action::New),
              std::make_pair("delete", Action::Delete)}) {
            QTest::newRow(QByteArray(fault.name).append(' ').append(action.first))
                << fault.fault << action.second
                << "Can't execute prepared statement: " + QString(fault.message);
        }
    }
}

void TestFaultsIo::failingWrites()
{
    QFETCH(FaultVfs::Fault, fault);
    QFETCH(Action, action);
    QFETCH(QString, message);
    const QString path = dir.filePath(QString("%1.db").arg(QTest::currentDataTag()));
    // Enough rows for a few pages, so that a change touches more than one.
    QVector<TrainRow> rows;
    for (int id = 1; id <= 40; ++id)
        rows << TrainRow {id, "MARK", id, "Type", id, QString(200, QChar('a' + id % 26))};
    makeCatalogue(path, rows);
    WindowDriver window;
    QVERIFY(window.open(path));

    int failures = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the change never got through");
        const QVector<QVariantList> before = fileContent(path);
        FaultVfs::arm(fault, n);
        const QStringList errors = actInWindow(action, window, 20);
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();
        if (!hit) {
            QCOMPARE(errors, QStringList());
            break;
        }
        ++failures;
        QCOMPARE(errors, QStringList {message});
        QCOMPARE(fileContent(path), before);
        window.checkMatchesFile(path);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(failures > 0);

    const QVector<QVariantList> stored = storedTrains(path);
    switch (action) {
    case Action::Edit:
        QCOMPARE(stored.size(), 40);
        QCOMPARE(stored[20][5].toByteArray(), QByteArray("edited"));
        break;
    case Action::New:
        QCOMPARE(stored.size(), 41);
        QCOMPARE(stored[40][1].toByteArray(), QByteArray("NEW"));
        break;
    case Action::Delete:
        QCOMPARE(stored.size(), 39);
        QCOMPARE(stored[20][0].toLongLong(), 22LL);
        break;
    }
    window.checkMatchesFile(path);
    qInfo("%d failing runs before the change got through", failures);
}

void TestFaultsIo::changedWhileLoading_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("row added") << "INSERT INTO Trains VALUES (20, 'CP', 1, 'Flat', 5, 'late')";
    QTest::newRow("row deleted") << "DELETE FROM Trains WHERE train_id = 9";
}

// Another program commits while the file is being opened: the records loaded must be the
// file's rows of one moment, or the open is refused.
void TestFaultsIo::changedWhileLoading()
{
    QFETCH(QString, change);
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the open never got through");
        const QString path
            = dir.filePath(QString("loading-%1-%2.db").arg(QTest::currentDataTag()).arg(n));
        makeCatalogue(path, threeTrains());
        bool changed = false;
        FaultVfs::beforeLock(n, [&] {
            SqliteFile other(path);
            changed = other.tryExec(change) == SQLITE_OK;
        });
        std::unique_ptr<DBAccess> db;
        QString error;
        try {
            db = std::make_unique<DBAccess>(QFile::encodeName(path).constData(), false);
        } catch (const DBException &e) {
            error = QString::fromUtf8(e.getMessage());
        }
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();
        QVERIFY2(db, qPrintable(error));
        TrainTableModel model(db.get(), nullptr);
        checkModelMatchesFile(&model, path);
        QCOMPARE(db->getListSize(), db->getRecordCount());
        QCOMPARE(db->getListSize(), !changed ? 3 : change.startsWith("INSERT") ? 4 : 2);
        if (!hit)
            break;
    }
}

void TestFaultsIo::commitMidway_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("edit") << Action::Edit;
    QTest::newRow("new") << Action::New;
    QTest::newRow("delete") << Action::Delete;
}

// Another program commits right before any of the store's lock requests during a change.
// The change must still be whole, and the totals that the store keeps between calls must
// still be the file's own.
void TestFaultsIo::commitMidway()
{
    QFETCH(Action, action);
    // A cost changes and the count stays, so that the table's row count is the store's own.
    const QString other = "UPDATE Trains SET Cost = Cost + 5 WHERE train_id = 12";
    int landed = 0;
    int n = 1;
    for (;; ++n) {
        QVERIFY2(n < 100, "the change never got through");
        const QString path
            = dir.filePath(QString("commit-%1-%2.db").arg(QTest::currentDataTag()).arg(n));
        makeCatalogue(path, threeTrains());
        DBAccess db(QFile::encodeName(path).constData(), false);
        TrainTableModel model(&db, nullptr);
        WatchedModel watched(&model);
        QCOMPARE(db.getTotalCost(), 65585);
        bool committed = false;
        FaultVfs::beforeLock(n, [&] {
            SqliteFile file(path);
            committed = file.tryExec(other) == SQLITE_OK;
        });
        act(action, db, model);
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();

        SqliteFile file(path);
        QCOMPARE(db.getRecordCount(), file.value("SELECT COUNT(*) FROM Trains").toInt());
        QCOMPARE(db.getTotalCost(), file.value("SELECT SUM(Cost) FROM Trains").toLongLong());
        QCOMPARE(file.value("SELECT Cost FROM Trains WHERE train_id = 12").toInt(),
                 committed ? 5 : 0);
        const QString done[] = {"SELECT Cost = 100 FROM Trains WHERE train_id = 9",
                                "SELECT COUNT(*) FROM Trains WHERE Reporting_Mark = 'NEW'",
                                "SELECT COUNT(*) = 0 FROM Trains WHERE train_id = 9"};
        QCOMPARE(file.value(done[int(action)]).toInt(), 1);
        QVERIFY(file.integrityOk());
        landed += committed;
        if (!hit)
            break;
    }
    QVERIFY(landed > 0);
    qInfo("the other program's commit landed before %d of the %d lock requests", landed, n - 1);
}

void TestFaultsIo::replacedMidway_data()
{
    commitMidway_data();
}

// Another file is renamed over the catalogue right before any of the store's lock requests
// during a change: a change that went on would reach only the old file's unlinked contents,
// so it must fail as a moved file does, and the new file stays as it was.
void TestFaultsIo::replacedMidway()
{
#ifdef Q_OS_WIN
    QSKIP("Windows does not rename a file over one that is open");
#endif
    QFETCH(Action, action);
    const QString moved = "Can't execute prepared statement: the file was deleted or replaced "
                          "since it was opened";
    int replaced = 0;
    int n = 1;
    for (;; ++n) {
        QVERIFY2(n < 100, "the change never got through");
        const QString path
            = dir.filePath(QString("replaced-%1-%2.db").arg(QTest::currentDataTag()).arg(n));
        const QString other = path + ".other";
        makeCatalogue(path, threeTrains());
        makeCatalogue(other, {{1, "OTHER", 1, "Flat", 1, "other"}});
        const QVector<QVariantList> otherRows = storedTrains(other);
        DBAccess db(QFile::encodeName(path).constData(), false);
        TrainTableModel model(&db, nullptr);
        WatchedModel watched(&model);
        bool renamed = false;
        FaultVfs::beforeLock(n, [&] {
            renamed = ::rename(QFile::encodeName(other).constData(),
                               QFile::encodeName(path).constData())
                == 0;
        });
        QString message;
        try {
            act(action, db, model);
        } catch (const DBException &e) {
            message = QString::fromUtf8(e.getMessage());
        }
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();
        if (!hit)
            break;
        QVERIFY(renamed);
        ++replaced;
        QVERIFY2(message == moved, qPrintable(QString("lock request %1: %2").arg(n).arg(message)));
        // The records stay as the table showed them, and the file there now is untouched.
        QCOMPARE(db.getListSize(), 3);
        QCOMPARE(storedTrains(path), otherRows);
    }
    QVERIFY(replaced > 0);
}

void TestFaultsIo::lockTakenMidway_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("edit") << Action::Edit;
    QTest::newRow("new") << Action::New;
    QTest::newRow("delete") << Action::Delete;
}

// Another program takes the file at any moment of a change: before it, inside it or right
// after it, when the window reads the totals and the table its rows.
void TestFaultsIo::lockTakenMidway()
{
    QFETCH(Action, action);
    const QString path = dir.filePath(QString("midway-%1.db").arg(QTest::currentDataTag()));
    makeCatalogue(path, threeTrains());
    const QVector<QVariantList> before = fileContent(path);
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the change never got through");
        const QString copy
            = dir.filePath(QString("midway-%1-%2.db").arg(QTest::currentDataTag()).arg(n));
        QVERIFY(QFile::copy(path, copy));
        WindowDriver window;
        QVERIFY(window.open(copy));
        FaultVfs::arm(FaultVfs::Fault::BusyFrom, n);
        const QStringList errors = actInWindow(action, window, 1);
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();
        // The table must show what the file holds, all of its rows.
        checkModelMatchesFile(window.model(), copy);
        QCOMPARE(window.table()->verticalHeader()->count(), storedTrains(copy).size());
        if (fileContent(copy) == before) {
            QVERIFY(hit);
            QCOMPARE(errors, QStringList {"Can't execute prepared statement: database is locked"});
            window.checkMatchesFile(copy);
            continue;
        }
        // Done: the user may only hear that the totals could not be read afterwards. Once
        // the lock comes too late to be noticed, later ones would change nothing.
        for (const QString &error : errors)
            QVERIFY2(error == "No records" || error == "No cost", qPrintable(error));
        if (errors.isEmpty()) {
            window.checkMatchesFile(copy);
            break;
        }
    }
}

void TestFaultsIo::failingReads()
{
    const QString path = dir.filePath("reads.db");
    QVector<TrainRow> rows;
    for (int id = 1; id <= 40; ++id)
        rows << TrainRow {id, "MARK", id, "Type", id, QString(200, QChar('a' + id % 26))};
    makeCatalogue(path, rows);
    const QByteArray name = QFile::encodeName(path);
    const QRegularExpression refused(
        "\\A(Can't open database|Can't create prepared statement|"
        "Can't read from database): disk I/O error\\z|\\ANo records\\z");
    int failures = 0;
    int survived = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the file never opened");
        FaultVfs::arm(FaultVfs::Fault::FailRead, n);
        std::unique_ptr<DBAccess> db;
        QString error;
        try {
            db = std::make_unique<DBAccess>(name.constData(), false);
        } catch (const DBException &e) {
            error = QString::fromUtf8(e.getMessage());
        }
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();
        if (!db) {
            QVERIFY(hit);
            QVERIFY2(refused.match(error).hasMatch(), qPrintable(error));
            ++failures;
            continue;
        }
        // Where the store has another way to its answer (the check for other connections'
        // commits falls back to the full count), it may get around a failed read; what it
        // loaded must then be right.
        TrainTableModel model(db.get(), nullptr);
        checkModelMatchesFile(&model, path);
        QCOMPARE(db->getRecordCount(), 40);
        if (!hit)
            break;
        ++survived;
    }
    QVERIFY(failures > 0);
    qInfo("%d opens refused, %d got around the failed read", failures, survived);
}

// The open asks sqlite_master what Trains is after it has counted the rows. With a schema
// larger than SQLite's page cache those pages are read from the disk again, so a failed read
// can land there; taken as "no such row" it would make the view a table.
void TestFaultsIo::failedReadLearningShape()
{
    const QString path = dir.filePath("shape.db");
    {
        SqliteFile file(path);
        QVERIFY(file.exec("BEGIN"));
        const QString comment = "/*" + QString(3000, 'x') + "*/";
        for (int i = 0; i < 1000; ++i)
            QVERIFY(file.exec(QString("CREATE TABLE Filler%1 (a %2)").arg(i).arg(comment)));
        QVERIFY(file.exec("CREATE TABLE Stock (train_id INTEGER PRIMARY KEY, Reporting_Mark "
                          "TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT);"
                          "INSERT INTO Stock VALUES (1, 'UP', 3, 'Boxcar', 20, '');"
                          "CREATE VIEW Trains AS SELECT * FROM Stock; COMMIT"));
    }
    const QByteArray name = QFile::encodeName(path);
    int failures = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 5000, "the file never opened");
        FaultVfs::arm(FaultVfs::Fault::FailRead, n);
        std::unique_ptr<DBAccess> db;
        try {
            db = std::make_unique<DBAccess>(name.constData(), false);
        } catch (const DBException &e) {
            const QString error = QString::fromUtf8(e.getMessage());
            QVERIFY2(error.endsWith("disk I/O error") || error == "No records", qPrintable(error));
            ++failures;
        }
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();
        if (db)
            QCOMPARE(db->shape(), TrainsShape::View);
        if (!hit)
            break;
    }
    QVERIFY(failures > 0);
}

void TestFaultsIo::failedNewDatabase_data()
{
    QTest::addColumn<FaultVfs::Fault>("fault");
    QTest::addColumn<QString>("name");
    // Empty: no file there before; otherwise what the file holds.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("message");

    const QString full = "Can't create database: database or disk is full";
    const QString failed = "Can't create database: disk I/O error";
    QTest::newRow("disk full, new file") << FaultVfs::Fault::DiskFull << "fresh.db"
                                         << "" << full;
    QTest::newRow("disk full, new file beyond ASCII")
        << FaultVfs::Fault::DiskFull << QString::fromUtf8("Güterwagen – Ölzüge.db") << "" << full;
    QTest::newRow("write error, new file") << FaultVfs::Fault::FailWrite << "fresh.db"
                                           << "" << failed;
    QTest::newRow("sync error, new file") << FaultVfs::Fault::FailSync << "fresh.db"
                                          << "" << failed;
    QTest::newRow("journal not deleted, new file") << FaultVfs::Fault::FailDelete << "fresh.db"
                                                   << "" << failed;
    QTest::newRow("disk full, empty file there") << FaultVfs::Fault::DiskFull << "empty.db"
                                                 << "empty" << full;
    QTest::newRow("disk full, other SQLite file there") << FaultVfs::Fault::DiskFull << "owners.db"
                                                        << "owners" << full;
    // A link that leads nowhere is the user's too: SQLite creates its target, elsewhere.
    QTest::newRow("disk full, dangling link there") << FaultVfs::Fault::DiskFull << "link.db"
                                                    << "dangling link" << full;
}

void TestFaultsIo::failedNewDatabase()
{
    QFETCH(FaultVfs::Fault, fault);
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, message);

    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString path = folder.filePath(name);
    const QString target = elsewhere.filePath("target.db");
    if (before == "dangling link") {
#ifndef Q_OS_UNIX
        QSKIP("symbolic links are made here on Unix only");
#endif
        QVERIFY(QFile::link(target, path));
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(!QFileInfo::exists(target));
    } else if (before == "empty") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (before == "owners") {
        SqliteFile other(path);
        QVERIFY(other.exec("CREATE TABLE Owners (name TEXT); INSERT INTO Owners VALUES ('Ann')"));
    }
    // With System, a link that leads nowhere is listed too.
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files | QDir::System);
    const QByteArray bytesBefore = contents(path);

    WindowDriver window;
    FaultVfs::arm(fault, 1);
    const QStringList errors = window.errorsCreating(path);
    QVERIFY(FaultVfs::hit());
    FaultVfs::disarm();
    QCOMPARE(errors, QStringList {message});
    QVERIFY(!window.model());
    QCOMPARE(descriptorsInto(folder.path()), QStringList());

    // What New Database made is gone; what was there stays as it was.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System), filesBefore);
    if (before == "dangling link") {
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    } else if (!before.isEmpty()) {
        QCOMPARE(contents(path), bytesBefore);
    }

    // The name can be used again at once.
    QVERIFY(window.create(path));
    QVERIFY(window.model());
}

void TestFaultsIo::followFails_data()
{
    QTest::addColumn<FaultVfs::Fault>("fault");
    QTest::newRow("failing read") << FaultVfs::Fault::FailRead;
    QTest::newRow("lock refused") << FaultVfs::Fault::BusyFrom;
}

void TestFaultsIo::followFails()
{
    QFETCH(FaultVfs::Fault, fault);
    const QString path = dir.filePath(QString("follow-%1.db").arg(int(fault)));
    QVector<TrainRow> rows;
    for (int id = 1; id <= 40; ++id)
        rows << TrainRow {id, "MARK", id, "Type", id, QString(200, QChar('a' + id % 26))};
    makeCatalogue(path, rows);
    DBAccess db(QFile::encodeName(path).constData(), false);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    SqliteFile other(path);

    int failures = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the follow never got through");
        // Each round another program deletes a row, changes one and adds one.
        QVERIFY(other.exec(QString("BEGIN; DELETE FROM Trains WHERE train_id = %1;"
                                   "UPDATE Trains SET Notes = 'round %1' WHERE train_id = %2;"
                                   "INSERT INTO Trains (Reporting_Mark, Cost) VALUES ('R%1', %1);"
                                   "COMMIT")
                               .arg(n)
                               .arg(n + 20)));
        const QVector<QVariantList> before = shownRows(&model);
        const int recordsBefore = db.getListSize();
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        FaultVfs::arm(fault, n);
        const bool followed = model.follow();
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();
        if (!followed) {
            // Nothing written, nothing announced: the table shows what was last read.
            QVERIFY(hit);
            QCOMPARE(db.getListSize(), recordsBefore);
            QCOMPARE(shownRows(&model), before);
            QCOMPARE(removed.size() + inserted.size() + changed.size(), 0);
            ++failures;
            // The next try gets through.
            QVERIFY(model.follow());
        }
        checkModelMatchesFile(&model, path);
        QVERIFY(other.integrityOk());
        if (!hit)
            break;
    }
    QVERIFY(failures > 0);
    qInfo("%d follows failed and were tried again", failures);
}

void TestFaultsIo::damagedFileReadOnce_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("header overwritten") << "header"
                                        << "file is not a database";
    QTest::newRow("table page overwritten") << "page"
                                            << "database disk image is malformed";
}

// Another program damages the file: the status bar says so, and the file is not read again at
// every look until someone writes to it.
void TestFaultsIo::damagedFileReadOnce()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const QString path = dir.filePath("damaged-" + damage + ".db");
    QVector<TrainRow> rows;
    for (int id = 1; id <= 40; ++id)
        rows << TrainRow {id, "MARK", id, "Type", id, QString(200, QChar('a' + id % 26))};
    makeCatalogue(path, rows);
    WindowDriver window;
    QVERIFY(window.open(path));
    const QVector<QVariantList> shown = shownRows(window.model());
    {
        SqliteFile other(path);
        QVERIFY(other.exec("UPDATE Trains SET Notes = 'changed' WHERE train_id = 40"));
        const int pageSize = other.value("PRAGMA page_size").toInt();
        const int page = damage == "header" ? 1
                                            : other
                                                  .value("SELECT rootpage FROM sqlite_master "
                                                         "WHERE name = 'Trains'")
                                                  .toInt();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(qint64(page - 1) * pageSize));
        QVERIFY(file.write(QByteArray(damage == "header" ? 100 : pageSize, '\x5a')) > 0);
    }
    auto *statusBar = window.find<QStatusBar>("statusBar");
    QTRY_COMPARE(statusBar->currentMessage(), "Not following the file: " + reason);
    QCOMPARE(shownRows(window.model()), shown);
    // Looks go on, and none of them reads the file.
    QSignalSpy ticks(window.window.findChild<QTimer *>("followTimer"), &QTimer::timeout);
    FaultVfs::arm(FaultVfs::Fault::FailRead, 1);
    QTRY_VERIFY(ticks.size() >= 3);
    QVERIFY(!FaultVfs::hit());
    FaultVfs::disarm();
    QCOMPARE(statusBar->currentMessage(), "Not following the file: " + reason);
}

void TestFaultsIo::windowFollowsAfterLock()
{
    const QString path = dir.filePath("follow-window.db");
    makeCatalogue(path, {{1, "ATSF", 10, "Boxcar", 50, "first"}, {2, "UP", 11, "Hopper", 60, "x"}});
    WindowDriver window;
    QVERIFY(window.open(path));
    const QVector<QVariantList> before = shownRows(window.model());
    SqliteFile other(path);
    QVERIFY(other.exec("INSERT INTO Trains VALUES (3, 'BN', 12, 'Tank', 40, 'third')"));
    // Another program keeps the file locked over several ticks of the follow.
    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
    QSignalSpy ticks(window.window.findChild<QTimer *>("followTimer"), &QTimer::timeout);
    QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 3; }));
    QCOMPARE(shownRows(window.model()), before);
    QCOMPARE(window.count(), QString("2"));
    QVERIFY(!QApplication::activeModalWidget());
    // A lock is no reason to say the file cannot be followed.
    QCOMPARE(window.find<QStatusBar>("statusBar")->currentMessage(), QString());
    QVERIFY(other.exec("ROLLBACK"));
    QVERIFY(QTest::qWaitFor([&] { return window.model()->rowCount() == 3; }));
    window.checkMatchesFile(path);
    QVERIFY(!QApplication::activeModalWidget());
}

// A lock met between two parts of a read: the read goes on at the next look of the timer, not
// in a loop of short retries meanwhile.
void TestFaultsIo::lockMidReadWaitsForNextLook()
{
    const QString path = dir.filePath("follow-parts.db");
    makeCatalogue(path);
    {
        SqliteFile file(path);
        QVERIFY(file.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                          "i < 6000) INSERT INTO Trains SELECT i, 'M', i, 'T', 1, 'n' FROM n"));
    }
    WindowDriver window;
    QVERIFY(window.open(path));
    auto *look = window.window.findChild<QTimer *>("followTimer");
    auto *readOn = window.window.findChild<QTimer *>("followReadTimer");
    SqliteFile other(path);
    QVERIFY(other.exec("UPDATE Trains SET Notes = 'late' WHERE train_id = 6000"));
    // Every lock request from the second part of the read on is refused (the first two are
    // the first part's).
    QSignalSpy reads(readOn, &QTimer::timeout);
    FaultVfs::arm(FaultVfs::Fault::BusyFrom, 3);
    QTRY_VERIFY(FaultVfs::hit());
    // Met after the first part.
    QVERIFY(reads.size() >= 1);
    const int readsAtLock = reads.size();
    QSignalSpy looks(look, &QTimer::timeout);
    QTRY_VERIFY(looks.size() >= 3);
    QVERIFY2(reads.size() <= readsAtLock + 1,
             qPrintable(QString("%1 retries between three looks").arg(reads.size() - readsAtLock)));
    FaultVfs::disarm();
    QTRY_COMPARE(shownCell(window.model(), 5999, NotesColumn), QVariant(QString("late")));
    window.checkMatchesFile(path);
}

void TestFaultsIo::timerFollowShowsNoBox_data()
{
    QTest::addColumn<FaultVfs::Fault>("fault");
    // A cost stored as a real has no exact running total: the totals are asked of the file.
    QTest::addColumn<bool>("realCost");
    QTest::newRow("failing read") << FaultVfs::Fault::FailRead << false;
    QTest::newRow("lock refused") << FaultVfs::Fault::BusyFrom << false;
    QTest::newRow("failing read, a real cost") << FaultVfs::Fault::FailRead << true;
    QTest::newRow("lock refused, a real cost") << FaultVfs::Fault::BusyFrom << true;
}

// The window's own follow meets a failure at every step in turn: reading the rows, or the
// totals while the table takes the changes in. A follow is nobody's command, so no box comes
// up, and once the failure is gone the table shows the file.
void TestFaultsIo::timerFollowShowsNoBox()
{
    QFETCH(FaultVfs::Fault, fault);
    QFETCH(bool, realCost);
    const QString path = dir.filePath(QString("timer-%1.db").arg(QTest::currentDataTag()));
    makeCatalogue(path, threeTrains());
    if (realCost) {
        SqliteFile file(path);
        QVERIFY(file.exec("UPDATE Trains SET Cost = 2.5 WHERE train_id = 12"));
    }
    WindowDriver window;
    QVERIFY(window.open(path));
    auto *timer = window.window.findChild<QTimer *>("followTimer");
    QVERIFY(timer);
    // Ticks come often, so that the many rounds take little time; each waits for its ticks.
    timer->setInterval(10);
    ModalScript boxes;
    SqliteFile other(path);

    int failures = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 300, "the follow never got through");
        // A changed row brings the totals in while the table takes the changes.
        QVERIFY(other.exec(QString("UPDATE Trains SET Notes = 'round %1' WHERE train_id = 9;"
                                   "INSERT INTO Trains (Reporting_Mark, Cost) VALUES ('R%1', %1)")
                               .arg(n)));
        const QVector<QVariantList> expected = expectedRows(path);
        QSignalSpy ticks(timer, &QTimer::timeout);
        FaultVfs::arm(fault, n);
        QTRY_VERIFY(FaultVfs::hit() || shownRows(window.model()) == expected);
        const bool hit = FaultVfs::hit();
        // Some more ticks with the failure in place, and the table's changes taken in.
        const int seen = ticks.size();
        QTRY_VERIFY(ticks.size() >= seen + 3);
        FaultVfs::disarm();
        QTRY_COMPARE(shownRows(window.model()), expected);
        // The totals too, though a failure may have met their reading; a sum over a real
        // cost is asked of the file when the follow ends, and one that failed there stays
        // until the next change.
        if (realCost)
            QCOMPARE(window.count(), QString::number(expected.size()));
        else
            window.checkMatchesFile(path);
        for (const ModalScript::Seen &box : boxes.seen())
            QFAIL(
                qPrintable(QString("after failure %1: %2 \"%3\"").arg(n).arg(box.title, box.text)));
        if (!hit)
            break;
        ++failures;
    }
    QVERIFY(failures > 0);
    qInfo("%d follows met the failure", failures);
}

// The same for an import of a few rows, whose write stays open across them: it fails as
// every other command does, and neither file changes.
void TestFaultsIo::importReplacedMidway()
{
#ifdef Q_OS_WIN
    QSKIP("Windows does not rename a file over one that is open");
#endif
    const QString moved = "Can't execute prepared statement: the file was deleted or replaced "
                          "since it was opened";
    int replaced = 0;
    for (int n = 1;; ++n) {
        QVERIFY2(n < 100, "the import never got through");
        const QString path = dir.filePath(QString("import-replaced-%1.db").arg(n));
        const QString other = path + ".other";
        makeCatalogue(path, threeTrains());
        makeCatalogue(other, {{1, "OTHER", 1, "Flat", 1, "other"}});
        const QVector<QVariantList> otherRows = storedTrains(other);
        DBAccess db(QFile::encodeName(path).constData(), false);
        TrainTableModel model(&db, nullptr);
        WatchedModel watched(&model);
        bool renamed = false;
        FaultVfs::beforeLock(n, [&] {
            renamed = ::rename(QFile::encodeName(other).constData(),
                               QFile::encodeName(path).constData())
                == 0;
        });
        QString message;
        try {
            TrainImport import(db);
            for (const char *mark : {"A", "B", "C"}) {
                ImportedTrain train;
                train.reportingMark = std::string(mark);
                import.add(train);
            }
            import.commit();
        } catch (const DBException &e) {
            message = QString::fromUtf8(e.getMessage());
        }
        const bool hit = FaultVfs::hit();
        FaultVfs::disarm();
        if (!hit)
            break;
        QVERIFY(renamed);
        ++replaced;
        QVERIFY2(message == moved, qPrintable(QString("lock request %1: %2").arg(n).arg(message)));
        QCOMPARE(db.getListSize(), 3);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(storedTrains(path), otherRows);
    }
    QVERIFY(replaced > 0);
}

QTEST_MAIN(TestFaultsIo)
#include "tst_faults_io.moc"
