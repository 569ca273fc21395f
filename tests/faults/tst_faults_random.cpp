// A long seeded run of edits, additions and deletions through the table model, some of them
// while another connection locks the file, checked after every step against a shadow of
// what memory and the file must hold.

#include "dbaccess.h"
#include "faultsupport.h"
#include "sqlitefile.h"
#include "trainrecord.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <iterator>

namespace {

// A record as memory holds it; the file holds the same once it has been written back.
struct Record
{
    qlonglong id;
    QByteArray mark;
    quint32 road;
    QByteArray type;
    quint16 cost;
    QByteArray notes;
    // Of a new row only Reporting_Mark is stored; each edit stores its own column, and the
    // others keep NULL. Bits by table column.
    unsigned written;
};

QVariantList inMemory(const TrainRecord *r)
{
    return {QByteArray::fromStdString(r->getReportingMark()), qulonglong(r->getRoadNumber()),
            qlonglong(r->getCost()), QByteArray::fromStdString(r->getType()),
            QByteArray::fromStdString(r->getNotes())};
}

QVariantList held(const Record &r)
{
    return {r.mark, qulonglong(r.road), qlonglong(r.cost), r.type, r.notes};
}

QVariantList shown(const Record &r)
{
    auto text = [](const QByteArray &bytes) { return QString::fromUtf8(bytes.constData()); };
    return {text(r.mark), qulonglong(r.road), qlonglong(r.cost), text(r.type), text(r.notes)};
}

QVariantList stored(const Record &r)
{
    auto ifWritten = [&r](int column, const QVariant &value) {
        return r.written & (1u << column) ? value : QVariant();
    };
    return {r.id,
            r.mark,
            ifWritten(1, qlonglong(qint32(r.road))),
            ifWritten(3, r.type),
            ifWritten(2, qlonglong(r.cost)),
            ifWritten(4, r.notes)};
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
    QVector<Record> shadow;
    for (int id = 1; id <= 6; ++id) {
        const QByteArray mark = "M" + QByteArray::number(id);
        rows << TrainRow {id, mark, id * 7, "T", id * 3, "N"};
        shadow << Record {id, mark, quint32(id * 7), "T", quint16(id * 3), "N", 0x1f};
    }
    makeCatalogue(path, rows);

    DBAccess db(QFile::encodeName(path).constData(), false);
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

    const int steps = 2000;
    int failed = 0;
    int edits = 0, adds = 0, deletes = 0;
    for (int step = 0; step < steps; ++step) {
        const bool edit = random.bounded(100) < 76;
        // Adds and deletes keep the table between 3 and 8 rows.
        const bool add = shadow.size() < 3 || (shadow.size() < 8 && random.bounded(2));
        const bool locked = random.bounded(100) < 8;
        if (locked)
            QVERIFY(other.exec("BEGIN EXCLUSIVE"));

        if (edit && !shadow.isEmpty()) {
            const int row = random.bounded(shadow.size());
            const int column = random.bounded(5);
            QVariant value;
            Record changed = shadow[row];
            if (column == 1) {
                value = QVariant(uint(random.generate()));
                changed.road = quint32(value.toInt());
            } else if (column == 2) {
                value = random.bounded(-70000, 140000);
                changed.cost = quint16(value.toInt());
            } else {
                value = anyText();
                const QByteArray bytes = QByteArray::fromStdString(value.toString().toStdString());
                (column == 0 ? changed.mark : column == 3 ? changed.type : changed.notes) = bytes;
            }
            QCOMPARE(model.setData(model.index(row, column), value), !locked);
            if (!locked) {
                changed.written |= 1u << column;
                shadow[row] = changed;
                ++edits;
            }
        } else if (add) {
            qlonglong id = 1;
            for (const Record &r : shadow)
                id = std::max(id, r.id + 1);
            try {
                db.newRecord();
                QVERIFY(!locked);
                watched.detach();
                model.newRecordAdded();
                watched.attach();
                shadow << Record {id, "NEW", 0, QByteArray(), 0, QByteArray(), 1u};
                ++adds;
            } catch (const DBException &e) {
                QVERIFY2(locked, e.getMessage());
            }
        } else {
            const int row = random.bounded(shadow.size());
            watched.detach();
            try {
                model.removeRecord(row);
                QVERIFY(!locked);
                shadow.removeAt(row);
                ++deletes;
            } catch (const DBException &e) {
                QVERIFY2(locked, e.getMessage());
            }
            watched.attach();
        }
        if (locked) {
            QVERIFY(other.exec("ROLLBACK"));
            ++failed;
        }

        QCOMPARE(model.rowCount(), shadow.size());
        QCOMPARE(db.getListSize(), shadow.size());
        QVector<QVariantList> expectedShown, expectedStored;
        qlonglong cost = 0;
        for (int i = 0; i < shadow.size(); ++i) {
            QCOMPARE(inMemory(db.getRecord(i)), held(shadow[i]));
            expectedShown << shown(shadow[i]);
            expectedStored << stored(shadow[i]);
            cost += shadow[i].written & (1u << 2) ? shadow[i].cost : 0;
        }
        QCOMPARE(storedTrains(path), expectedStored);
        // Every cell asks the file for the row count, so the whole table is read less often.
        if (step % 20 == 0)
            QCOMPARE(shownRows(&model), expectedShown);
        QCOMPARE(db.getTotalCost(), cost);
        if (step % 100 == 0)
            QVERIFY(other.integrityOk());
        if (QTest::currentTestFailed()) {
            qWarning("failed at step %d", step);
            return;
        }
    }
    QVERIFY(other.integrityOk());
    QVERIFY(failed > 0);
    qInfo("%d edits, %d additions and %d deletions went through; %d steps under a lock changed "
          "nothing",
          edits, adds, deletes, failed);
}

QTEST_MAIN(TestFaultsRandom)
#include "tst_faults_random.moc"
