// A writer killed at random moments: whatever edit it was in the middle of, the file stays
// sound, keeps every edit the writer had finished and holds no half of an edit.

#include "editchild.h"
#include "sqlitefile.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <map>

namespace {

const int rowCount = 10;

// The row as edit k leaves it.
QVariantList rowOf(long long k)
{
    return {qlonglong(k % rowCount + 1), QByteArray("M") + QByteArray::number(k),
            qlonglong(qint32(k)),        QByteArray("T") + QByteArray::number(k),
            qlonglong(quint16(k)),       QByteArray::fromStdString(editChildNotes(k))};
}

} // namespace

class TestFaultsKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWriter();

private:
    QTemporaryDir dir;
};

void TestFaultsKill::killedWriter()
{
    const QString path = dir.filePath("killed.db");
    // Row i holds edit i, as if the writer had already been through once.
    {
        QVector<TrainRow> rows;
        for (long long k = 0; k < rowCount; ++k) {
            const QVariantList row = rowOf(k);
            rows << TrainRow {row[0], row[1], row[2], row[3], row[4], row[5]};
        }
        makeCatalogue(path, rows);
    }
    std::map<int, long long> finished; // row -> last edit reported done
    for (long long k = 0; k < rowCount; ++k)
        finished[int(k)] = k;

    QRandomGenerator random(1789);
    long long next = rowCount;
    int kills = 0;
    int hotJournals = 0;
    for (int run = 0; run < 300; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(EDIT_CHILD, {path, QString::number(next)});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        // Let it finish a few edits, then kill it somewhere inside the next ones.
        const int edits = random.bounded(4);
        QByteArray output;
        while (output.count('\n') < edits && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            output += child.readAllStandardOutput();
        }
        QThread::usleep(random.bounded(3000));
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        ++kills;
        output += child.readAllStandardOutput();

        long long last = next - 1;
        for (const QByteArray &line : output.split('\n')) {
            if (line.isEmpty())
                continue;
            bool ok = false;
            const long long k = line.toLongLong(&ok);
            QVERIFY2(ok && k == last + 1, line.constData());
            finished[int(k % rowCount)] = k;
            last = k;
        }
        // The edit after the last reported one may or may not have reached the file.
        const long long inFlight = last + 1;
        next = inFlight + 1;

        if (QFile::exists(path + "-journal"))
            ++hotJournals;
        SqliteFile file(path);
        QVERIFY(file.integrityOk());
        const QVector<QVariantList> rows = storedTrains(path);
        QCOMPARE(rows.size(), rowCount);
        for (int row = 0; row < rowCount; ++row) {
            const QVariantList &held = rows[row];
            if (held == rowOf(finished[row]))
                continue;
            QVERIFY2(inFlight % rowCount == row && held == rowOf(inFlight),
                     qPrintable(QString("row %1 after run %2 holds neither edit %3 nor %4: %5")
                                    .arg(row)
                                    .arg(run)
                                    .arg(finished[row])
                                    .arg(inFlight)
                                    .arg(QString::fromUtf8(held[1].toByteArray()))));
            finished[row] = inFlight;
        }
    }
    qInfo("%d kills, %d of them left a journal to roll back, %lld edits", kills, hotJournals,
          next - rowCount);
    // Most kills land inside a write; without any the test would prove nothing.
    QVERIFY(hotJournals > 0);
}

QTEST_GUILESS_MAIN(TestFaultsKill)
#include "tst_faults_kill.moc"
