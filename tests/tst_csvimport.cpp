// File > Import CSV in the real window: records appended in one announcement with the
// totals, every refusal with nothing written (the file's bytes unchanged), Cancel part-way,
// the window painting meanwhile, and another program's lock waited for.

#include "modalscript.h"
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

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A file of rows records "M<n>,<n>,<n % 100>", with a last line of its own.
QByteArray longFile(int rows, const QByteArray &last = QByteArray())
{
    QByteArray bytes = "Reporting Mark,Road Number,Cost\r\n";
    for (int row = 1; row <= rows; ++row)
        bytes += "M" + QByteArray::number(row) + "," + QByteArray::number(row) + ","
            + QByteArray::number(row % 100) + "\r\n";
    return bytes + last;
}

// Notes a progress dialog shown anywhere.
struct ProgressSeen : QObject
{
    bool shown = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        shown
            = shown || (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(watched));
        return false;
    }
};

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
    void encodings_data();
    void encodings();
    void notQuiteUtf8_data();
    void notQuiteUtf8();
    void noCsvFile_data();
    void noCsvFile();
    void refusedWritesNothing_data();
    void refusedWritesNothing();
    void tenProblemsNamed();
    void cancelPartWay();
    void paintsWhileImporting();
    void lockWaitedFor();
    void lockBeyondTheWait();
    void readerDuringTheImport();

private:
    // Chooses csv in Import CSV, leaves a progress dialog to run when one comes, notes the
    // box at the end.
    void import(WindowDriver &driver, const QString &csv, BoxSeen *box, bool progress = false);

    std::unique_ptr<QTemporaryDir> folder;
    QString three;
    QString csv;
};

void TestCsvImport::init()
{
    folder = std::make_unique<QTemporaryDir>();
    three = folder->filePath("three.db");
    csv = folder->filePath("trains.csv");
    makeCatalogue(three, threeTrains());
}

void TestCsvImport::import(WindowDriver &driver, const QString &path, BoxSeen *box, bool progress)
{
    // Whether a progress dialog came up, however briefly: a short file may be read before
    // the script looks at the windows.
    ProgressSeen seen;
    qApp->installEventFilter(&seen);
    ModalScript script;
    script.chooseFile(path).then([&script, box](QWidget *window) {
        // The progress dialog is left to run; the box after it is the next window.
        if (qobject_cast<QProgressDialog *>(window))
            script.then(noteBox(box, QMessageBox::Ok));
        else
            noteBox(box, QMessageBox::Ok)(window);
    });
    driver.trigger("actionImport_CSV");
    qApp->removeEventFilter(&seen);
    QVERIFY2(script.waitFinished(), qPrintable(script.failures().join("; ")));
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(seen.shown, progress);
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
    import(driver, csv, &box);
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

void TestCsvImport::encodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("stored");

    QTest::newRow("Windows-1252")
        << QByteArray("Reporting Mark;Notes\r\nSNCF;\xE9t\xE9 \x80\r\n")
        << "Imported 1 record.\nThe file is not UTF-8: it was read as Windows-1252."
        << QVariantList {QByteArray("SNCF"), QByteArray("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC")};
    QTest::newRow("Cyrillic and Hebrew UTF-8") << QByteArray(
        "Reporting Mark,Notes\r\n\xD0\xA0\xD0\x96\xD0\x94,\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\n")
                                               << "Imported 1 record."
                                               << QVariantList {
                                                      QByteArray("\xD0\xA0\xD0\x96\xD0\x94"),
                                                      QByteArray(
                                                          "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")};
    // Excel's "Unicode Text": UTF-16 LE with its mark, tabs.
    QTest::newRow("UTF-16 LE, tabs") << QByteArray(
        "\xFF\xFER\0e\0p\0o\0r\0t\0i\0n\0g\0 \0M\0a\0r\0k\0\t\0N\0o\0t\0e\0s\0\r\0\n\0"
        "U\0P\0\t\0\xFC\0\r\0\n\0",
        2 + 2 * 28) << "Imported 1 record."
                                     << QVariantList {QByteArray("UP"), QByteArray("\xC3\xBC")};
    QTest::newRow("UTF-16 BE, semicolons")
        << QByteArray("\xFE\xFF\0N\0o\0t\0e\0s\0;\0C\0o\0s\0t\0\n\0a\0;\0\x31\0\n", 2 + 2 * 15)
        << "Imported 1 record." << QVariantList {QVariant(), QByteArray("a")};
    QTest::newRow("Excel's sep= line")
        << QByteArray("sep=;\r\nReporting Mark;Notes\r\nUP;a,b\r\n") << "Imported 1 record."
        << QVariantList {QByteArray("UP"), QByteArray("a,b")};
    QTest::newRow("a zero byte in a heading")
        << QByteArray("Reporting Mark,Notes\0,train_id,\r\nUP,kept,7,\r\n", 45)
        << "Imported 1 record.\nThe columns \"train_id\", column 4 (no name) match no field "
           "and were skipped."
        << QVariantList {QByteArray("UP"), QByteArray("kept")};
}

void TestCsvImport::encodings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QVariantList, stored);

    writeFile(csv, file);
    WindowDriver driver;
    QVERIFY(driver.open(three));
    BoxSeen box;
    import(driver, csv, &box);
    QCOMPARE(box.text, text);
    const QVector<QVariantList> rows = storedTrains(three);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(QVariantList({rows.last()[1], rows.last()[5]}), stored);
    driver.checkMatchesFile(three);
}

void TestCsvImport::notQuiteUtf8_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestCsvImport::notQuiteUtf8()
{
    QFETCH(bool, yes);
    const QMessageBox::StandardButton answer = yes ? QMessageBox::Yes : QMessageBox::No;

    // UTF-8 all through, but for one stray byte near the end.
    writeFile(csv, longFile(200, "K\xC3\xB6ln,1,2\r\nCaf\xE9,3,4\r\n"));
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    const QByteArray before = contents(three);

    BoxSeen question;
    BoxSeen done;
    ModalScript script;
    script.chooseFile(csv).then(noteBox(&question, answer));
    if (answer == QMessageBox::Yes)
        script.then(noteBox(&done, QMessageBox::Ok));
    driver.trigger("actionImport_CSV");
    QVERIFY2(script.waitFinished(), qPrintable(script.failures().join("; ")));
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(question.title, QString("Import CSV"));
    QCOMPARE(question.text,
             QString::fromUtf8("The file is UTF-8 but for some bytes: line 203 is not UTF-8.\n\n"
                               "Read the whole file as Windows-1252? Its UTF-8 letters would "
                               "then be read as others (\"K\xC3\x83\xC2\xB6ln\" for "
                               "\"K\xC3\xB6ln\"). No imports nothing."));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No) {
        QCOMPARE(contents(three), before);
        QCOMPARE(driver.model()->rowCount(), 3);
        return;
    }
    QCOMPARE(done.text,
             QString("Imported 202 records.\nThe file is not UTF-8: it was read as "
                     "Windows-1252."));
    const QVector<QVariantList> rows = storedTrains(three);
    QCOMPARE(rows.size(), 205);
    QCOMPARE(rows[203][1], QVariant(QByteArray("K\xC3\x83\xC2\xB6ln")));
    QCOMPARE(rows[204][1], QVariant(QByteArray("Caf\xC3\xA9")));
    driver.checkMatchesFile(three);
}

void TestCsvImport::noCsvFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");

    const QString notText = "Nothing was imported: the file is not text, so no CSV file (it may "
                            "be an image, a database or a spreadsheet's own file).";
    QTest::newRow("empty") << QByteArray() << "Nothing was imported: the file is empty.";
    QTest::newRow("a byte-order mark alone")
        << QByteArray("\xEF\xBB\xBF")
        << "Nothing was imported: the file holds nothing but a "
           "byte-order mark.";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06",
                                       26)
                         << notText;
    // Filled in by the test: a catalogue named .csv.
    QTest::newRow("SQLite") << QByteArray() << notText;
}

void TestCsvImport::noCsvFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);

    if (QByteArray(QTest::currentDataTag()) == "SQLite")
        makeCatalogue(csv, threeTrains());
    else
        writeFile(csv, file);
    WindowDriver driver;
    QVERIFY(driver.open(three));
    const QByteArray before = contents(three);
    BoxSeen box;
    import(driver, csv, &box);
    QCOMPARE(box.title, QString("ERROR"));
    QCOMPARE(box.text, text);
    QCOMPARE(contents(three), before);
    QCOMPARE(driver.model()->rowCount(), 3);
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
    import(driver, csv, &box, progress);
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
    import(driver, csv, &box);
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
    import(driver, csv, &box);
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
    import(driver, csv, &box);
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
