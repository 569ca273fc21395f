// A long seeded run of edits, additions and deletions through the table model, some of them
// while another connection locks the file, interleaved with another connection's own
// inserts, deletes and updates, checked after every step against a shadow of what memory
// and the file must hold.

#include "dbaccess.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "trainrecord.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QRandomGenerator>
#include <QtTest>

#include <QMap>

#include <algorithm>
#include <iterator>

namespace {

// A record as memory holds it; the file holds the same once it has been written back.
struct Record
{
    qlonglong id;
    QByteArray mark;
    // As the file stores them, and so as the record holds them: our edits store a typed
    // value, other programs any integer.
    qlonglong road;
    QByteArray type;
    qlonglong cost;
    QByteArray notes;
    // Of a new row only Reporting_Mark is stored; each edit stores its own column, and the
    // others keep NULL. Bits by table column.
    unsigned written;
};

QVariantList inMemory(const TrainRecord *r)
{
    return {QByteArray::fromStdString(r->getReportingMark()), storedNumber(r->getRoadNumber()),
            storedNumber(r->getCost()), QByteArray::fromStdString(r->getType()),
            QByteArray::fromStdString(r->getNotes())};
}

QVariant ifWritten(const Record &r, int column, const QVariant &value)
{
    return r.written & (1u << column) ? value : QVariant();
}

QVariantList held(const Record &r)
{
    return {r.mark, ifWritten(r, 1, r.road), ifWritten(r, 2, r.cost), r.type, r.notes};
}

QVariantList shown(const Record &r)
{
    auto text = [](const QByteArray &bytes) {
        return QString::fromUtf8(bytes.constData(), bytes.size());
    };
    return {text(r.mark), shownNumber(ifWritten(r, 1, r.road)),
            shownNumber(ifWritten(r, 2, r.cost)), text(r.type), text(r.notes)};
}

QVariantList stored(const Record &r)
{
    return {r.id,
            r.mark,
            ifWritten(r, 1, r.road),
            ifWritten(r, 3, r.type),
            ifWritten(r, 2, r.cost),
            ifWritten(r, 4, r.notes)};
}

} // namespace

class TestFaultsRandom : public QObject
{
    Q_OBJECT

private slots:
    void longRandomUse();

private:
    QTemporaryDir dir;
};

void TestFaultsRandom::longRandomUse()
{
    const QString path = dir.filePath("random.db");
    QVector<TrainRow> rows;
    // The file by train_id, and the ids of the table's rows in order.
    QMap<qlonglong, Record> file;
    QVector<qlonglong> list;
    for (int id = 1; id <= 6; ++id) {
        const QByteArray mark = "M" + QByteArray::number(id);
        rows << TrainRow {id, mark, id * 7, "T", id * 3, "N"};
        file.insert(id, Record {id, mark, id * 7, "T", id * 3, "N", 0x1f});
        list << id;
    }
    makeCatalogue(path, rows);

    DBAccess db(QFile::encodeName(path).constData(), false);
    // The lock is this thread's own: waiting for it would be in vain.
    db.setLockTimeout(0);
    TrainTableModel model(&db, nullptr);
    WatchedModel watched(&model);
    SqliteFile other(path);

    QRandomGenerator random(20240607);
    const QString texts[] = {QString(),
                             "'); DROP TABLE Trains; --",
                             QString::fromUtf8("קטר 🚂 قطار"),
                             QString("a") + QChar(0) + "b",
                             QString(3000, QChar('x')),
                             "Boxcar"};
    auto anyText = [&]() -> QString {
        if (random.bounded(2))
            return texts[random.bounded(int(std::size(texts)))];
        QString word;
        for (int i = random.bounded(1, 12); i > 0; --i)
            word += QChar(random.bounded(0x20, 0x250));
        return word;
    };
    // What a follow does to the table's rows: records whose row is gone leave, rows that
    // no record holds come last, in train_id order.
    auto followed = [&] {
        QVector<qlonglong> now;
        for (qlonglong id : list)
            if (file.contains(id))
                now << id;
        for (auto row = file.cbegin(); row != file.cend(); ++row)
            if (!list.contains(row.key()))
                now << row.key();
        list = now;
    };

    const int steps = 2000;
    int failed = 0;
    int edits = 0, adds = 0, deletes = 0, otherChanges = 0;
    for (int step = 0; step < steps; ++step) {
        const bool edit = random.bounded(100) < 76;
        // Adds and deletes keep the table between 3 and 8 rows.
        const bool add = file.size() < 3 || (file.size() < 8 && random.bounded(2));
        const bool locked = random.bounded(100) < 8;

        // The other writer commits first: the table has not followed it yet when the user's
        // command comes.
        if (random.bounded(100) < 30) {
            const int kind = file.size() < 3 ? 0 : file.size() > 8 ? 1 : random.bounded(3);
            const qlonglong id = file.isEmpty() ? 0 : file.keys().at(random.bounded(file.size()));
            if (kind == 0) {
                const qlonglong newId
                    = (file.isEmpty() ? 0 : file.lastKey()) + 1 + random.bounded(3);
                // Any integer, also one that no editor would take.
                const int cost = random.bounded(-70000, 140000);
                const int road = int(random.generate());
                const QByteArray word = "O" + QByteArray::number(step);
                QVERIFY(other.exec(QString("INSERT INTO Trains VALUES (%1, '%2', %3, 'T%2', "
                                           "%4, 'N%2')")
                                       .arg(newId)
                                       .arg(QString(word))
                                       .arg(road)
                                       .arg(cost)));
                file.insert(newId, Record {newId, word, road, "T" + word, cost, "N" + word, 0x1f});
            } else if (kind == 1) {
                QVERIFY(other.exec(QString("DELETE FROM Trains WHERE train_id = %1").arg(id)));
                file.remove(id);
            } else {
                const int cost = random.bounded(65536);
                QVERIFY(other.exec(QString("UPDATE Trains SET Cost = %1, Notes = 'other %2' "
                                           "WHERE train_id = %3")
                                       .arg(cost)
                                       .arg(step)
                                       .arg(id)));
                Record &r = file[id];
                r.cost = cost;
                r.notes = "other " + QByteArray::number(step);
                r.written |= (1u << 2) | (1u << 4);
            }
            ++otherChanges;
        }
        if (locked)
            QVERIFY(other.exec("BEGIN EXCLUSIVE"));

        if (edit && !list.isEmpty()) {
            // The edit is for the record shown in the row; when another program deleted it,
            // the model follows the file.
            const int row = random.bounded(list.size());
            const qlonglong id = list[row];
            const int column = random.bounded(5);
            QVariant value;
            Record changed = file.value(id);
            // A number the editor would refuse is not written, nor cut to one it would take.
            bool valid = true;
            if (column == 1) {
                value = QVariant(uint(random.generate()));
                changed.road = value.toLongLong();
            } else if (column == 2) {
                value = random.bounded(-70000, 140000);
                changed.cost = value.toLongLong();
                valid = changed.cost >= 0 && changed.cost <= 65535;
            } else {
                value = anyText();
                const QByteArray bytes = QByteArray::fromStdString(value.toString().toStdString());
                (column == 0 ? changed.mark : column == 3 ? changed.type : changed.notes) = bytes;
            }
            const bool exists = file.contains(id);
            QCOMPARE(model.setData(model.index(row, column), value), !locked && exists && valid);
            if (!locked && valid) {
                if (!exists)
                    followed();
                if (exists) {
                    changed.written |= 1u << column;
                    file[id] = changed;
                    ++edits;
                }
            }
        } else if (add) {
            // As the window does: follow first, then add.
            if (model.follow())
                followed();
            const qlonglong id = (file.isEmpty() ? 0 : file.lastKey()) + 1;
            try {
                db.newRecord();
                QVERIFY(!locked);
                file.insert(id, Record {id, "NEW", 0, QByteArray(), 0, QByteArray(), 1u});
                list << id;
                ++adds;
            } catch (const DBException &e) {
                QVERIFY2(locked, e.getMessage());
            }
        } else if (!list.isEmpty()) {
            // As the window does: the selected record keeps its row through the follow.
            const qlonglong id = list[random.bounded(list.size())];
            if (model.follow())
                followed();
            const int row = list.indexOf(id);
            try {
                if (row >= 0) {
                    model.removeRecord(row);
                    QVERIFY(!locked);
                    file.remove(id);
                    list.removeAt(row);
                    ++deletes;
                }
            } catch (const DBException &e) {
                QVERIFY2(locked, e.getMessage());
            }
        }
        if (locked) {
            QVERIFY(other.exec("ROLLBACK"));
            ++failed;
        }
        // The window's timer.
        if (model.follow())
            followed();

        QCOMPARE(model.rowCount(), list.size());
        QCOMPARE(db.getListSize(), list.size());
        QVector<QVariantList> expectedShown, expectedStored;
        qlonglong cost = 0;
        for (int i = 0; i < list.size(); ++i) {
            const Record &r = file[list[i]];
            QCOMPARE(qlonglong(db.getRecord(i)->getId()), r.id);
            QCOMPARE(inMemory(db.getRecord(i)), held(r));
            expectedShown << shown(r);
        }
        for (const Record &r : file) {
            expectedStored << stored(r);
            cost += r.written & (1u << 2) ? r.cost : 0;
        }
        QCOMPARE(storedTrains(path), expectedStored);
        if (step % 20 == 0)
            QCOMPARE(shownRows(&model), expectedShown);
        QCOMPARE(db.getTotalCost(), cost);
        QCOMPARE(db.getRecordCount(), file.size());
        if (step % 100 == 0)
            QVERIFY(other.integrityOk());
        if (QTest::currentTestFailed()) {
            qWarning("failed at step %d", step);
            return;
        }
    }
    QVERIFY(other.integrityOk());
    QVERIFY(failed > 0);
    QVERIFY(otherChanges > 0);
    qInfo("%d edits, %d additions and %d deletions went through, %d changes of another "
          "program were followed; %d steps under a lock changed nothing",
          edits, adds, deletes, otherChanges, failed);
}

QTEST_MAIN(TestFaultsRandom)
#include "tst_faults_random.moc"
