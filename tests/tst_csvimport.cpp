// File > Import CSV in the real window: records appended in one announcement with the
// totals, every refusal with nothing written (the file's bytes unchanged), Cancel part-way,
// the window painting meanwhile, and another program's lock waited for.

#include "cataloguefolder.h"
#include "csvfiles.h"
#include "modalscript.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traintablemodel.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The rows another program sees committed, or minus SQLite's result code when it cannot read.
qlonglong committedRows(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *count = nullptr;
    int result = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Trains", -1, &count, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_step(count);
    const qlonglong rows = result == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -result;
    sqlite3_finalize(count);
    sqlite3_close_v2(db);
    return rows;
}

// Another program's lock on the file, on a thread of its own, until released: an exclusive
// one, or a reader's (a read transaction that has read).
class ExclusiveLock
{
public:
    ExclusiveLock(const QString &path, int holdMs, bool reader = false)
        : path(path.toUtf8()), holdMs(holdMs), reader(reader)
    {
        thread = std::thread([this] { run(); });
        while (!held && !failed)
            std::this_thread::yield();
    }
    ~ExclusiveLock() { release(); }

    bool ok() const { return held; }
    void release()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        sqlite3 *db = nullptr;
        const char *begin = reader ? "BEGIN; SELECT COUNT(*) FROM Trains" : "BEGIN EXCLUSIVE";
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK) {
            failed = true;
            sqlite3_close_v2(db);
            return;
        }
        held = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
        while (!stop && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }

    QByteArray path;
    int holdMs;
    bool reader;
    std::atomic<bool> held {false};
    std::atomic<bool> failed {false};
    std::atomic<bool> stop {false};
    std::thread thread;
};

} // namespace

class TestCsvImport : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void appendsInOneAnnouncement();
    void refusedWritesNothing_data();
    void refusedWritesNothing();
    void tenProblemsNamed();
    void cancelPartWay();
    void paintsWhileImporting();
    void lockWaitedFor();
    void lockBeyondTheWait();
    void readerDuringTheImport();

private:
    CatalogueFolder folder;
    QString three;
    QString csv;
};

void TestCsvImport::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
    csv = folder->filePath("trains.csv");
}

void TestCsvImport::appendsInOneAnnouncement()
{
    writeFile(csv,
              "Notes,Cost,Reporting Mark,Colour\r\n"
              "\"line one\nline two\",70,\"SP, \"\"Daylight\"\"\",orange\r\n"
              "'=1+1,,,\r\n"
              "\xF0\x9F\x9A\x82,65535,\"\"\r\n");
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    // The list takes the rows in one go; the table shows them as its order and find say.
    QSignalSpy inserted(driver.trainModel(), &QAbstractItemModel::rowsInserted);

    BoxSeen box;
    importCsv(driver, csv, &box);
    QCOMPARE(box.title, QString("Import CSV"));
    QCOMPARE(box.text,
             QString("Imported 3 records.\nThe column \"Colour\" matches no field and was "
                     "skipped."));
    QCOMPARE(box.icon, QMessageBox::Information);

    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 3);
    QCOMPARE(inserted[0][2].toInt(), 5);
    const QVector<QVariantList> stored = storedTrains(three);
    QCOMPARE(stored.size(), 6);
    const QVariant null;
    QCOMPARE(stored[3],
             QVariantList({13, QByteArray("SP, \"Daylight\""), null, null, 70,
                           QByteArray("line one\nline two")}));
    QCOMPARE(stored[4], QVariantList({14, null, null, null, null, QByteArray("=1+1")}));
    QCOMPARE(stored[5],
             QVariantList({15, QByteArray(""), null, null, 65535, QByteArray("\xF0\x9F\x9A\x82")}));
    QCOMPARE(driver.row(3), QStringList({"SP, \"Daylight\"", "0", "70", "", "line one\nline two"}));
    QCOMPARE(driver.count(), QString("6"));
    QCOMPARE(driver.cost(), QString("$131190"));
    driver.checkMatchesFile(three);
}

void TestCsvImport::refusedWritesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("progress");
    QTest::addColumn<QString>("problem");

    const QByteArray head = "Reporting Mark,Road Number,Cost,Type,Notes\r\n";
    QTest::newRow("cost beyond 65535")
        << head + "UP,1,2,,\r\nBN,3,65536,,\r\n"
        << false << "Line 3, column 3 (Cost): \"65536\" is not a whole number from 0 to 65535";
    QTest::newRow("more fields than the header") << head
            + "UP,1,2,,,\r\n" << false << "Line 2: 6 fields, but the first line names 5 columns";
    QTest::newRow("no column matches")
        << QByteArray("Mark,Number\r\nUP,1\r\n") << false
        << "Line 1: no column is named Reporting Mark, Road Number, Cost, Type or Notes";
    QTest::newRow("quote never closed")
        << head + "UP,1,2,\"Boxcar\r\n"
        << false << "Line 2, column 4 (Type): a quote opens here that the file never closes";
    QTest::newRow("a row still being written")
        << head + "UP,1,2,,\r\nAPP717,717,12" << false
        << "Line 3: the file ends in this row, with no line end and 3 of the 5 fields the first "
           "line names: another program may still be writing the file";
    QTest::newRow("one line, two problems")
        << head + "UP,1,2,,\r\nBN,-3,\"1\r\n2\",,\r\n"
        << false
        << QString::fromUtf8("Line 3, column 2 (Road Number): \"-3\" is not a whole number from "
                             "0 to 4294967295; column 3 (Cost): \"1\xE2\x90\x8D\xE2\x90\x8A"
                             "2\" is not a whole number from 0 to 65535");
    QTest::newRow("the last of 30,000 rows still being written")
        << longFile(29999, "APP717,717") << true
        << "Line 30001: the file ends in this row, with no line end and 2 of the 3 fields the "
           "first line names: another program may still be writing the file";
    // Thousands of rows inserted before the problem at the end: all rolled back.
    QTest::newRow("the last of 30,000 rows") << longFile(29999, "BN,-1,2\r\n") << true
                                             << "Line 30001, column 2 (Road Number): \"-1\" is "
                                                "not a whole number from 0 to 4294967295";
}

void TestCsvImport::refusedWritesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, progress);
    QFETCH(QString, problem);

    writeFile(csv, file);
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    const QByteArray before = contents(three);

    BoxSeen box;
    importCsv(driver, csv, &box, progress);
    QCOMPARE(box.title, QString("ERROR"));
    QCOMPARE(box.text, "Nothing was imported: the file has a problem.\n\n" + problem);
    QCOMPARE(contents(three), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.cost(), QString("$65585"));
    // The catalogue takes the next command as before.
    QCOMPARE(driver.newRecord(), QStringList());
    QCOMPARE(storedTrains(three).size(), 4);
}

void TestCsvImport::tenProblemsNamed()
{
    QByteArray file = "Cost\r\n";
    for (int row = 0; row < 12; ++row)
        file += "x\r\n";
    writeFile(csv, file);
    WindowDriver driver;
    QVERIFY(driver.open(three));
    BoxSeen box;
    importCsv(driver, csv, &box);
    const QStringList lines = box.text.split('\n');
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines[0], QString("Nothing was imported: the file has 12 problems."));
    QCOMPARE(lines[2],
             QString("Line 2, column 1 (Cost): \"x\" is not a whole number from 0 to 65535"));
    QCOMPARE(lines[11],
             QString("Line 11, column 1 (Cost): \"x\" is not a whole number from 0 to 65535"));
    QCOMPARE(lines[12], QString("… and 2 more, 12 in all."));
}

void TestCsvImport::cancelPartWay()
{
    writeFile(csv, longFile(200000));
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    const QByteArray before = contents(three);

    int valueAtCancel = -1;
    ModalScript script;
    script.chooseFile(csv).then([&](QWidget *window) {
        auto *progress = qobject_cast<QProgressDialog *>(window);
        if (!progress) {
            ModalScript::stepFailed(window,
                                    "no progress dialog but " + ModalScript::describe(window));
            return;
        }
        // Part-way: past the rows that go without the dialog, short of the end.
        valueAtCancel = progress->value();
        progress->findChild<QPushButton *>()->click();
    });
    driver.trigger("actionImport_CSV");
    QVERIFY2(script.waitFinished(), qPrintable(script.failures().join("; ")));
    QCoreApplication::processEvents();
    // No box after Cancel.
    QCOMPARE(script.unexpected(), 0);
    QVERIFY(valueAtCancel >= 0 && valueAtCancel < 1000);
    QCOMPARE(contents(three), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.cost(), QString("$65585"));
    QCOMPARE(driver.newRecord(), QStringList());
    driver.checkMatchesFile(three);
}

void TestCsvImport::paintsWhileImporting()
{
    writeFile(csv, longFile(100000));
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());

    bool painted = false;
    int rowsMeanwhile = -1;
    qlonglong storedMeanwhile = -1;
    BoxSeen box;
    ModalScript script;
    script.chooseFile(csv)
        .then([&](QWidget *window) {
            if (!qobject_cast<QProgressDialog *>(window)) {
                ModalScript::stepFailed(window,
                                        "no progress dialog but " + ModalScript::describe(window));
                return;
            }
            // The table repaints while the import's transaction is open, and shows the
            // catalogue as it was; other programs see nothing of the import yet.
            QWidget *viewport = driver.table()->viewport();
            struct PaintSeen : QObject
            {
                bool seen = false;
                bool eventFilter(QObject *, QEvent *event) override
                {
                    seen = seen || event->type() == QEvent::Paint;
                    return false;
                }
            } filter;
            viewport->installEventFilter(&filter);
            viewport->update();
            painted = QTest::qWaitFor([&] { return filter.seen; }, 5000);
            viewport->removeEventFilter(&filter);
            rowsMeanwhile = driver.model()->rowCount();
            storedMeanwhile = committedRows(three);
        })
        .then(noteBox(&box, QMessageBox::Ok));
    driver.trigger("actionImport_CSV");
    QVERIFY2(script.waitFinished(), qPrintable(script.failures().join("; ")));
    QVERIFY(painted);
    QCOMPARE(rowsMeanwhile, 3);
    // Once SQLite's cache has spilled to the file, other programs' reads wait too.
    QVERIFY2(storedMeanwhile == 3 || storedMeanwhile == -SQLITE_BUSY,
             qPrintable(QString::number(storedMeanwhile)));
    QCOMPARE(box.text, QString("Imported 100000 records."));
    QCOMPARE(driver.model()->rowCount(), 100003);
    QCOMPARE(driver.count(), QString("100003"));
    driver.checkMatchesFile(three);
}

void TestCsvImport::lockWaitedFor()
{
    writeFile(csv, "Reporting Mark\r\nSP\r\n");
    WindowDriver driver;
    QVERIFY(driver.open(three));
    // Released well within the wait of a command.
    ExclusiveLock lock(three, 300);
    QVERIFY(lock.ok());
    BoxSeen box;
    importCsv(driver, csv, &box);
    QCOMPARE(box.text, QString("Imported 1 record."));
    lock.release();
    QCOMPARE(storedTrains(three).size(), 4);
    QCOMPARE(driver.model()->rowCount(), 4);
}

void TestCsvImport::lockBeyondTheWait()
{
    writeFile(csv, "Reporting Mark\r\nSP\r\n");
    WindowDriver driver;
    QVERIFY(driver.open(three));
    const QByteArray before = contents(three);
    ExclusiveLock lock(three, 60000);
    QVERIFY(lock.ok());
    BoxSeen box;
    importCsv(driver, csv, &box);
    lock.release();
    QCOMPARE(box.title, QString("ERROR"));
    QCOMPARE(box.text, QString("Can't execute prepared statement: database is locked"));
    QCOMPARE(contents(three), before);
    QCOMPARE(driver.model()->rowCount(), 3);
}

void TestCsvImport::readerDuringTheImport()
{
    // Another program starts reading while the import runs and keeps its read open: once
    // SQLite's cache spills, the import needs the file to itself, waits as long as a command
    // does, and then gives up with nothing written.
    writeFile(csv, longFile(200000));
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    const QByteArray before = contents(three);
    std::unique_ptr<ExclusiveLock> reader;
    BoxSeen box;
    ModalScript script;
    script.chooseFile(csv)
        .then([&](QWidget *window) {
            if (!qobject_cast<QProgressDialog *>(window))
                ModalScript::stepFailed(window,
                                        "no progress dialog but " + ModalScript::describe(window));
            reader = std::make_unique<ExclusiveLock>(three, 60000, true);
        })
        .then(noteBox(&box, QMessageBox::Ok));
    driver.trigger("actionImport_CSV");
    QVERIFY2(script.waitFinished(30000), qPrintable(script.failures().join("; ")));
    QVERIFY(reader && reader->ok());
    reader.reset();
    QCOMPARE(box.title, QString("ERROR"));
    QCOMPARE(box.text, QString("Can't execute prepared statement: database is locked"));
    QCOMPARE(contents(three), before);
    QCOMPARE(driver.model()->rowCount(), 3);
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.newRecord(), QStringList());
}

QTEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
