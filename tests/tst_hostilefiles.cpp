// Catalogues from someone else, opened through the window: nothing in the file may hang the
// program, exhaust its memory or run more than SQLite's own statements, and nothing is
// written to them.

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

namespace {

enum class Hostile {
    EndlessView,
    HugeText,
    WideRow,
    SleepingView,
    DamagedPage,
    SweepingTrigger,
};

// A file whose one page of Trains has a cell that runs into the page's reserved bytes: a
// read without cell_size_check takes it as it is.
bool makeDamagedPage(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    bool ok = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr)
        == SQLITE_OK;
    const int reserved = 32;
    // Set it gives the old value back.
    int reserve = reserved;
    ok = ok && sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve) == SQLITE_OK;
    const QByteArray sql = QByteArray("PRAGMA page_size = 4096; CREATE TABLE Trains ")
        + trainsColumns
        + "; INSERT INTO Trains VALUES (1, 'UP', 1, 'Boxcar', 10, 'a'),"
          " (2, 'SP', 2, 'Tank', 20, 'b'), (3, 'BN', 3, 'Hopper', 30, 'c');";
    ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    int root = 0;
    sqlite3_stmt *query = nullptr;
    if (ok
        && sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'Trains'", -1,
                              &query, nullptr)
            == SQLITE_OK
        && sqlite3_step(query) == SQLITE_ROW)
        root = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    sqlite3_close_v2(db);
    if (!ok || root < 2)
        return false;

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const int pageSize = 4096;
    if (bytes.size() < root * pageSize || static_cast<uchar>(bytes[20]) != reserved)
        return false;
    auto at = [&](int offset) { return static_cast<uchar>(bytes[offset]); };
    const int page = (root - 1) * pageSize;
    const int cells = at(page + 3) << 8 | at(page + 4);
    if (cells != 3)
        return false;
    // The last cell, moved past the usable end of the page into the reserved bytes.
    const int second = at(page + 10) << 8 | at(page + 11);
    const int third = at(page + 12) << 8 | at(page + 13);
    const int size = second - third;
    const int moved = pageSize - size;
    bytes.replace(page + moved, size, bytes.mid(page + third, size));
    bytes[page + 12] = static_cast<char>(moved >> 8);
    bytes[page + 13] = static_cast<char>(moved & 0xff);
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

// The rows that a connection with cell_size_check as given reads, or -1 when it fails.
int rowsRead(const QString &path, bool cellSizeCheck)
{
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return -1;
    }
    const char *check
        = cellSizeCheck ? "PRAGMA cell_size_check = ON" : "PRAGMA cell_size_check = OFF";
    int rows = -1;
    sqlite3_stmt *query = nullptr;
    if (sqlite3_exec(db, check, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT Notes FROM Trains ORDER BY train_id", -1, &query, nullptr)
            == SQLITE_OK) {
        int result;
        rows = 0;
        while ((result = sqlite3_step(query)) == SQLITE_ROW)
            ++rows;
        if (result != SQLITE_DONE)
            rows = -1;
    }
    sqlite3_finalize(query);
    sqlite3_close_v2(db);
    return rows;
}

// No connection holds any lock on the file: another can take it whole at once.
bool nobodyHolds(const QString &path)
{
    SqliteFile other(path);
    if (other.tryExec("BEGIN EXCLUSIVE") != SQLITE_OK)
        return false;
    return other.tryExec("ROLLBACK") == SQLITE_OK;
}

QPushButton *cancelButton(QWidget *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == "Cancel")
            return button;
    return nullptr;
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openedThroughWindow_data();
    void openedThroughWindow();
    void damageOnlyTheCheckSees();

private:
    void make(Hostile kind, const QString &path);

    CatalogueFolder dir;
};

void TestHostileFiles::init()
{
    QVERIFY(dir.begin());
    // Every connection of the process has sleep_ms, the window's among them.
    QCOMPARE(sqlite3_auto_extension(sleepEntry()), SQLITE_OK);
}

void TestHostileFiles::cleanup()
{
    sqlite3_cancel_auto_extension(sleepEntry());
    dir.end();
}

void TestHostileFiles::make(Hostile kind, const QString &path)
{
    switch (kind) {
    case Hostile::EndlessView:
        QVERIFY(SqliteFile(path).exec(
            "CREATE VIEW Trains AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM "
            "c) SELECT x AS train_id, 'UP' AS Reporting_Mark, x AS Road_Num, 'Boxcar' AS Type,"
            " 1 AS Cost, '' AS Notes FROM c"));
        return;
    case Hostile::HugeText:
        // 500 MB of text made as it is read; the file itself stays small.
        QVERIFY(SqliteFile(path).exec(
            "CREATE VIEW Trains AS SELECT 1 AS train_id, CAST(zeroblob(500000000) AS TEXT) AS "
            "Reporting_Mark, 1 AS Road_Num, 'Boxcar' AS Type, 1 AS Cost, '' AS Notes"));
        return;
    case Hostile::WideRow:
        // Each value under the limit, the row of them past it.
        QVERIFY(SqliteFile(path).exec(
            "CREATE VIEW Trains AS SELECT 1 AS train_id, zeroblob(60000000) AS Reporting_Mark,"
            " 1 AS Road_Num, zeroblob(60000000) AS Type, 1 AS Cost, zeroblob(60000000) AS Notes"));
        return;
    case Hostile::SleepingView:
        QVERIFY(SqliteFile(path).exec("CREATE VIEW Trains AS SELECT 1 AS train_id, sleep_ms(20000)"
                                      " AS Reporting_Mark, 1 AS Road_Num, 'Boxcar' AS Type,"
                                      " 1 AS Cost, '' AS Notes"));
        return;
    case Hostile::DamagedPage:
        QVERIFY(makeDamagedPage(path));
        return;
    case Hostile::SweepingTrigger:
        makeCatalogue(path, threeTrains());
        QVERIFY(SqliteFile(path).exec(
            "CREATE TRIGGER sweep AFTER UPDATE ON Trains BEGIN DELETE FROM Trains WHERE train_id"
            " <> NEW.train_id AND sleep_ms(0) = 0; END"));
        return;
    }
}

void TestHostileFiles::openedThroughWindow_data()
{
    QTest::addColumn<int>("kind");
    // What the box that ends it says, in part.
    QTest::addColumn<QString>("box");

    QTest::newRow("endless recursive view")
        << int(Hostile::EndlessView) << "trains.db was not opened: reading it was cancelled.";
    QTest::newRow("view giving 500 MB of text")
        << int(Hostile::HugeText) << "Trains holds a value larger than 100 MB";
    QTest::newRow("row of 180 MB")
        << int(Hostile::WideRow) << "Trains holds a value larger than 100 MB";
    QTest::newRow("view calling a sleeping function")
        << int(Hostile::SleepingView) << "unsafe use of sleep_ms()";
    // The open's read finds the damage, as for any damaged file.
    QTest::newRow("damaged page") << int(Hostile::DamagedPage)
                                  << "Can't read from database: database disk image is malformed";
    QTest::newRow("trigger deleting the other rows")
        << int(Hostile::SweepingTrigger) << "unsafe use of sleep_ms()";
}

void TestHostileFiles::openedThroughWindow()
{
    QFETCH(int, kind);
    QFETCH(QString, box);
    const QString path = dir->filePath("trains.db");
    make(Hostile(kind), path);
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = contents(path);
    QVERIFY(!before.isEmpty());

    WindowDriver driver;
    // The file opens; the edit that would fire the trigger is refused.
    if (Hostile(kind) == Hostile::SweepingTrigger) {
        QVERIFY(driver.open(path));
        QCOMPARE(driver.model()->rowCount(), 3);
    }
    QString seen;
    QString dialogSaid;
    qint64 dialogAfter = 0;
    {
        ModalScript script;
        if (Hostile(kind) != Hostile::SweepingTrigger)
            script.chooseFile(path);
        QElapsedTimer sinceCancel;
        QElapsedTimer sinceOpen;
        sinceOpen.start();
        if (Hostile(kind) == Hostile::EndlessView) {
            script.then([&](QWidget *window) {
                if (window->objectName() != "openProgress" || !cancelButton(window))
                    return ModalScript::stepFailed(window,
                                                   "expected the open's progress dialog, saw "
                                                       + ModalScript::describe(window));
                dialogSaid = qobject_cast<QProgressDialog *>(window)->labelText();
                dialogAfter = sinceOpen.elapsed();
                sinceCancel.start();
                cancelButton(window)->click();
            });
        }
        script.then([&](QWidget *window) {
            auto *shown = qobject_cast<QMessageBox *>(window);
            if (!shown)
                return ModalScript::stepFailed(
                    window, "expected a box, saw " + ModalScript::describe(window));
            if (sinceCancel.isValid() && sinceCancel.elapsed() > 1000)
                ModalScript::stepFailed(
                    window, QString("the box came %1 ms after Cancel").arg(sinceCancel.elapsed()));
            seen = shown->objectName() + " " + shown->text();
            shown->button(QMessageBox::Ok)->click();
        });
        if (Hostile(kind) == Hostile::SweepingTrigger)
            driver.editCell(0, 0, "SP");
        else
            driver.trigger("actionOpen_Database");
        QVERIFY2(script.waitFinished(30000), qPrintable(script.failures().join("; ")));
        QCOMPARE(script.unexpected(), 0);
    }
    QVERIFY2(seen.contains(box), qPrintable(seen));
    if (Hostile(kind) == Hostile::EndlessView) {
        QVERIFY2(seen.startsWith("notOpenedBox "), qPrintable(seen));
        // Past about a second, what is being read.
        QVERIFY2(dialogSaid.startsWith("Reading trains.db: Reading the records"),
                 qPrintable(dialogSaid));
        QVERIFY2(dialogAfter >= 900, qPrintable(QString::number(dialogAfter)));
    }

    // The window answers, with nothing or the file as it was.
    if (Hostile(kind) == Hostile::SweepingTrigger) {
        // The refused text comes back in its editor; Escape gives it up, so Close has no
        // editor to write first.
        auto *table = driver.window.findChild<QTableView *>("trainTable");
        QPointer<QLineEdit> editor;
        QTRY_VERIFY((editor = table->viewport()->findChild<QLineEdit *>()));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!editor);
        QCOMPARE(driver.model()->rowCount(), 3);
        QCOMPARE(storedTrains(path).size(), 3);
        driver.trigger("actionClose");
    }
    QVERIFY(!driver.model());
    QCOMPARE(driver.window.windowTitle(), QString("Consistra"));
    QCOMPARE(driver.count(), QString("0"));
    QVERIFY2(descriptorsInto(dir->path()).isEmpty(),
             qPrintable(descriptorsInto(dir->path()).join(", ")));
    QVERIFY(nobodyHolds(path));
    QCOMPARE(contents(path), before);
    QVERIFY(!QFile::exists(path + "-journal"));
    QVERIFY(!QFile::exists(path + "-wal"));

    const QString good = dir->filePath("good.db");
    makeCatalogue(good, threeTrains());
    QVERIFY(driver.open(good));
    QCOMPARE(driver.model()->rowCount(), 3);
}

void TestHostileFiles::damageOnlyTheCheckSees()
{
    // The damaged page of the table above is one that only cell_size_check finds.
    const QString path = dir->filePath("damaged.db");
    QVERIFY(makeDamagedPage(path));
    QCOMPARE(rowsRead(path, false), 3);
    QCOMPARE(rowsRead(path, true), -1);
}

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
