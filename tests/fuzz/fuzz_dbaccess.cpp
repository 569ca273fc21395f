// libFuzzer target: any bytes, taken as a catalogue file, go through the load, the totals,
// a follow of another connection's change, a cell edit, an added and a deleted record. The data
// store may refuse them with DBException; anything else (a crash, a sanitizer report) is a fault.

#include "dbaccess.h"
#include "trainrecord.h"
#include "traintablemodel.h"

#include <QtGlobal>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string folder;
std::string path;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

void removeFolder()
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    std::remove(folder.c_str());
}

// A fresh answer from a connection of our own, or false when the file gives none.
bool freshValue(const char *sql, sqlite3_int64 *value)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    bool found = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW
        && sqlite3_column_type(statement, 0) != SQLITE_FLOAT) {
        *value = sqlite3_column_int64(statement, 0);
        found = true;
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return found;
}

// SQLite gives no promises about a damaged file: a change there may move other rows too.
bool sound()
{
    sqlite3_int64 problems = 0;
    return freshValue("SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'",
                      &problems)
        && problems == 0;
}

// The store keeps its totals between calls; in a sound file they must still be what the
// file says.
void checkTotals(DBAccess &db, bool soundFile)
{
    if (!soundFile)
        return;
    sqlite3_int64 fresh = 0;
    try {
        const int count = db.getRecordCount();
        if (freshValue("SELECT COUNT(*) FROM Trains", &fresh) && fresh != count)
            std::abort();
        // An integer sum is exact; a real one is left to the tests.
        const CostSum cost = db.getTotalCost();
        if (freshValue("SELECT SUM(Cost) FROM Trains", &fresh) && CostSum(fresh) != cost)
            std::abort();
    } catch (const DBException &) {
    }
}

// Another program changes the file: the first row's Notes and a new row. Either may fail.
void changeElsewhere()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db,
                     "UPDATE Trains SET Notes = 'elsewhere' WHERE rowid = (SELECT MIN(rowid) "
                     "FROM Trains); INSERT INTO Trains (Reporting_Mark, Cost) VALUES ('O', 7)",
                     nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

template<typename Step> void attempt(Step step)
{
    try {
        step();
    } catch (const DBException &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char name[] = "/tmp/consistra-fuzz-XXXXXX";
    if (!mkdtemp(name))
        std::abort();
    folder = name;
    path = folder + "/input.db";
    std::atexit(removeFolder);
    // Failed writes are logged by the model; thousands of runs need none of it.
    qInstallMessageHandler(discardMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A journal left by the previous input would be rolled into this one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();

    const bool soundFile = sound();
    try {
        DBAccess db(path.c_str(), false);
        TrainTableModel model(&db, nullptr);
        checkTotals(db, soundFile);
        changeElsewhere();
        // Followed, the list is the file's rows, and the kept totals are theirs.
        if (model.follow() && soundFile) {
            sqlite3_int64 rows = 0;
            if (freshValue("SELECT COUNT(*) FROM Trains", &rows) && rows != db.getListSize())
                std::abort();
        }
        checkTotals(db, soundFile);
        for (int row = 0; row < db.getListSize(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                model.data(model.index(row, column));
        model.setData(model.index(0, 4), QStringLiteral("fuzzed"));
        model.setData(model.index(0, 2), 65535);
        attempt([&] { db.newRecord(); });
        checkTotals(db, soundFile);
        attempt([&] { model.removeRecord(0); });
        checkTotals(db, soundFile);
        attempt([&] {
            if (TrainRecord *last = db.getRecord(db.getListSize() - 1)) {
                last->setRoadNumber(-1);
                db.updateRecord(last);
                db.deleteRecord(last);
            }
        });
        checkTotals(db, soundFile);
        model.rowCount();
    } catch (const DBException &) {
        // Refused at open or load.
    }
    return 0;
}
