// The follow under another program that commits between every two parts of a read: rows it
// inserts, deletes, changes or gives a new train_id show within a bounded number of steps,
// none of them is ever shown twice, and once it pauses the table is the file.
//
// Each row's Notes is its own and no change touches it, so that a row is known by its Notes
// even when its train_id changes.

#include "announcedrows.h"
#include "dbaccess.h"
#include "followcontroller.h"
#include "following.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "traintablemodel.h"

#include <QRandomGenerator>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Rows train_id 1 .. rows, Notes "n1" .. .
bool makeTrains(const QString &path, int rows)
{
    SqliteFile file(path);
    return file.exec("CREATE TABLE Trains (train_id INTEGER PRIMARY KEY NOT NULL, "
                     "Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, "
                     "Notes TEXT)")
        && file.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < %1) INSERT INTO Trains SELECT i, 'M' || i, i, 'T', i, "
                             "'n' || i FROM n")
                         .arg(rows));
}

// Notes by train_id, as the list holds them; twice names a Notes shown twice.
std::map<QString, int> shownNotes(const DBAccess &db, QString *twice)
{
    std::map<QString, int> notes;
    for (int row = 0; row < db.getListSize(); ++row) {
        const TrainRecord *record = db.record(row);
        const QString text = QString::fromStdString(record->getNotes());
        if (!notes.emplace(text, record->getId()).second)
            *twice = text;
    }
    return notes;
}

// Notes by train_id as the file holds them.
std::map<QString, int> fileNotes(SqliteFile &file)
{
    std::map<QString, int> notes;
    for (const QVariantList &row : file.rows("SELECT Notes, train_id FROM Trains"))
        notes[QString::fromUtf8(row.at(0).toByteArray())] = row.at(1).toInt();
    return notes;
}

bool followStepOn(FollowStatus status)
{
    return status == FollowStatus::Reading || status == FollowStatus::Interrupted;
}

} // namespace

class TestBusyWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void writerBetweenEveryPart_data();
    void writerBetweenEveryPart();
    void trainIdChangesBetweenParts_data();
    void trainIdChangesBetweenParts();
    void lockedReadGoesOn();

private:
    QTemporaryDir dir;
    QString path;
};

void TestBusyWriter::initTestCase()
{
    QVERIFY(dir.isValid());
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}

void TestBusyWriter::init()
{
    static int files = 0;
    path = dir.filePath(QString("busy-%1.db").arg(++files));
}

void TestBusyWriter::writerBetweenEveryPart_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("chunk");
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("seed %u", seed) << seed << int(30 + 10 * seed) << int(2 + seed % 4);
}

void TestBusyWriter::writerBetweenEveryPart()
{
    QFETCH(quint32, seed);
    QFETCH(int, rows);
    QFETCH(int, chunk);
    QVERIFY(makeTrains(path, rows));
    Following following(path);
    following.db.setChunkRows(chunk);
    SqliteFile other(path);
    QRandomGenerator random(seed);

    // Rows to come (true) or to go (false), by Notes, with the step of their commit. A read
    // takes at most one part more than the rows fill; a row that comes while one is under way
    // shows by the end of the next.
    std::map<QString, std::pair<bool, int>> awaited;
    const int steps = 240;
    int next = 0;
    for (int step = 0; step < steps; ++step) {
        const std::map<QString, int> inFile = fileNotes(other);
        std::vector<int> ids;
        for (const auto &entry : inFile)
            ids.push_back(entry.second);
        std::sort(ids.begin(), ids.end());
        const int some = ids.at(random.bounded(int(ids.size())));
        const QString notes = QString("w%1").arg(++next);
        switch (random.bounded(6)) {
        case 0: // a new row past every other
            QVERIFY(other.exec(QString("INSERT INTO Trains (Reporting_Mark, Notes) VALUES "
                                       "('NEW', '%1')")
                                   .arg(notes)));
            awaited[notes] = {true, step};
            break;
        case 1: // a new row in a gap, or at the smallest free id below
            QVERIFY(other.exec(QString("INSERT INTO Trains (train_id, Reporting_Mark, Notes) "
                                       "VALUES ((SELECT MIN(train_id) FROM Trains) - 1, 'GAP', "
                                       "'%1')")
                                   .arg(notes)));
            awaited[notes] = {true, step};
            break;
        case 2: { // a row goes
            const QString gone
                = QString::fromUtf8(other
                                        .value(QString("SELECT Notes FROM Trains WHERE "
                                                       "train_id = %1")
                                                   .arg(some))
                                        .toByteArray());
            QVERIFY(other.exec(QString("DELETE FROM Trains WHERE train_id = %1").arg(some)));
            awaited[gone] = {false, step};
            break;
        }
        case 3: { // a row takes a train_id no row has, up or down
            const QString moved = QString::fromUtf8(
                other.value(QString("SELECT Notes FROM Trains WHERE train_id = %1").arg(some))
                    .toByteArray());
            const bool up = random.bounded(2) == 0;
            QVERIFY(other.exec(QString("UPDATE Trains SET train_id = (SELECT %1(train_id) FROM "
                                       "Trains) %2 1 WHERE train_id = %3")
                                   .arg(up ? "MAX" : "MIN", up ? "+" : "-")
                                   .arg(some)));
            awaited[moved] = {true, step};
            break;
        }
        default: // new values
            QVERIFY(other.exec(QString("UPDATE Trains SET Cost = Cost + 1, Reporting_Mark = "
                                       "'C%1' WHERE train_id = %2")
                                   .arg(step)
                                   .arg(some)));
            break;
        }

        following.model.followStep();
        QString twice;
        const std::map<QString, int> shown = shownNotes(following.db, &twice);
        QVERIFY2(twice.isEmpty(),
                 qPrintable(QString("%1 shown twice at step %2").arg(twice).arg(step)));
        const std::map<QString, int> now = fileNotes(other);
        const int bound = 2 * (int(now.size()) / chunk + 2) + 2;
        for (auto entry = awaited.begin(); entry != awaited.end();) {
            const auto found = shown.find(entry->first);
            const auto stored = now.find(entry->first);
            // Shown as the file holds it now, or gone from both.
            const bool inLine = entry->second.first
                ? (found != shown.end() && stored != now.end() && found->second == stored->second)
                    || stored == now.end()
                : found == shown.end();
            if (inLine) {
                entry = awaited.erase(entry);
                continue;
            }
            QVERIFY2(step - entry->second.second <= bound,
                     qPrintable(QString("%1 not in line %2 steps after its commit")
                                    .arg(entry->first)
                                    .arg(step - entry->second.second)));
            ++entry;
        }
        checkAnnouncedRows(following.announced, &following.model);
    }
    // The writer pauses: the table ends as the file is.
    FollowStatus status;
    int more = 0;
    while (followStepOn(status = following.model.followStep()) && more < 1000)
        ++more;
    QCOMPARE(status, FollowStatus::Followed);
    QCOMPARE(shownRows(&following.model), expectedRows(path));
    checkAnnouncedRows(following.announced, &following.model);
    QCOMPARE(following.model.followStep(), FollowStatus::Unchanged);
}

void TestBusyWriter::trainIdChangesBetweenParts_data()
{
    QTest::addColumn<int>("partsBefore");
    QTest::addColumn<QString>("change");
    // Parts of three rows over ids 1 to 10: 1-3, 4-6, 7-9, 10 on.
    const QStringList changes = {
        // From a part read to one not read yet.
        "UPDATE Trains SET train_id = 100 WHERE train_id = 2",
        // The same, with new values.
        "UPDATE Trains SET train_id = 100, Cost = 7 WHERE train_id = 2",
        // The same, and a new row takes the id it left.
        "UPDATE Trains SET train_id = 100 WHERE train_id = 2;"
        "INSERT INTO Trains (train_id, Reporting_Mark, Notes) VALUES (2, 'NEW', 'fresh')",
        // Onto the id of a row that goes.
        "DELETE FROM Trains WHERE train_id = 8; UPDATE Trains SET train_id = 8 WHERE train_id = 1",
        // From a part not read yet back to one read.
        "UPDATE Trains SET train_id = 0 WHERE train_id = 8",
        // Within the part not read yet.
        "UPDATE Trains SET train_id = 11 WHERE train_id = 10",
        // Two rows trade their ids.
        "UPDATE Trains SET train_id = -2 WHERE train_id = 2;"
        "UPDATE Trains SET train_id = 2 WHERE train_id = 9;"
        "UPDATE Trains SET train_id = 9 WHERE train_id = -2",
    };
    for (int before : {1, 3})
        for (int i = 0; i < changes.size(); ++i)
            QTest::addRow("after %d parts, change %d", before, i) << before << changes[i];
}

void TestBusyWriter::trainIdChangesBetweenParts()
{
    QFETCH(int, partsBefore);
    QFETCH(QString, change);
    QVERIFY(makeTrains(path, 10));
    Following following(path);
    following.db.setChunkRows(3);
    SqliteFile other(path);
    QVERIFY(other.exec("UPDATE Trains SET Cost = 0 WHERE train_id = 5"));
    for (int part = 0; part < partsBefore; ++part)
        QCOMPARE(following.model.followStep(), FollowStatus::Reading);
    QVERIFY(other.exec(change));
    FollowStatus status;
    int steps = 0;
    do {
        status = following.model.followStep();
        QString twice;
        shownNotes(following.db, &twice);
        QVERIFY2(twice.isEmpty(), qPrintable(twice + " shown twice"));
        checkAnnouncedRows(following.announced, &following.model);
    } while (followStepOn(status) && ++steps < 20);
    QCOMPARE(status, FollowStatus::Followed);
    QCOMPARE(shownRows(&following.model), expectedRows(path));
}

void TestBusyWriter::lockedReadGoesOn()
{
    // A commit elsewhere that holds the file between two parts: the read goes on by itself
    // once the lock is gone, without waiting for the next look.
    QVERIFY(makeTrains(path, 10));
    Following following(path);
    following.db.setChunkRows(3);
    QTableView view;
    view.setModel(&following.model);
    QStatusBar statusBar;
    FollowController controller(&view, &statusBar, nullptr);
    controller.setModel(&following.model);
    auto *look = controller.findChild<QTimer *>("followTimer");
    auto *readOn = controller.findChild<QTimer *>("followReadTimer");
    QVERIFY(look && readOn);
    look->stop();
    SqliteFile other(path);
    QVERIFY(other.exec("DELETE FROM Trains WHERE train_id = 9"));
    QVERIFY(QMetaObject::invokeMethod(&controller, "lookAtFile"));
    QVERIFY(readOn->isActive());
    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
    QVERIFY(QMetaObject::invokeMethod(&controller, "readOn"));
    QCOMPARE(following.model.rowCount(), 10);
    QVERIFY(readOn->isActive());
    QVERIFY(other.exec("COMMIT"));
    QTRY_COMPARE(following.model.rowCount(), 9);
    QVERIFY(!look->isActive());
    QCOMPARE(shownRows(&following.model), expectedRows(path));
    checkAnnouncedRows(following.announced, &following.model);
}

QTEST_MAIN(TestBusyWriter)
#include "tst_busywriter.moc"
