#ifndef DBACCESS_H
#define DBACCESS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbexception.h"
#include "traincolumns.h"
#include "trainrecord.h"

class FollowListener;
class ListChanges;

struct sqlite3;

// One open catalogue file with every row of Trains loaded as a TrainRecord.
class DBAccess
{
public:
    // Opens the file (or creates it and its table); throws DBException on any failure,
    // leaving nothing open.
    DBAccess(const char *path, bool create);
    ~DBAccess();

    DBAccess(const DBAccess &) = delete;
    DBAccess &operator=(const DBAccess &) = delete;

    // A borrowed pointer, or null outside the list.
    TrainRecord *getRecord(int index);
    // The file's own figures. They are kept between calls and asked again only when
    // another connection has committed since.
    int getRecordCount();
    int64_t getTotalCost();
    // The length of the list in memory, which needs no database access.
    int getListSize() const;

    // Brings the list in line with what other connections committed since the last read:
    // records of deleted rows leave the list, rows added elsewhere are appended, changed
    // records are updated in place, so that every borrowed pointer of a record that is still
    // in the file stays valid. Costs one PRAGMA when nothing was committed. Never writes.
    // True when the file had changed. Throws DBException, with the list as it was, when the
    // file cannot be read.
    bool follow(FollowListener &listener);

    // Writes all five columns of the record's row, all or nothing.
    void updateRecord(TrainRecord *record);
    // Writes one column of the record's row and reads the whole row back into the record,
    // in one transaction: the other columns keep what the file holds, whoever wrote it.
    // updateText takes the three text fields, updateNumber Road Number and Cost.
    void updateText(TrainRecord *record, TrainField field, const std::string &value);
    void updateNumber(TrainRecord *record, TrainField field, int32_t value);
    // Adds a row and its record at the end of the list; the pointer is borrowed.
    TrainRecord *newRecord();
    // Deletes the record's row and then the record itself.
    void deleteRecord(TrainRecord *record);

private:
    void load();
    // Reads every row into changes; gives the row count. The exact sum of Cost goes to
    // *costSum, or false comes back in *costExact where SQL's SUM would not be an integer.
    int readRows(ListChanges &changes, int limit, int64_t *costSum, bool *costExact);
    void keepTotals(int64_t version, int rows, int64_t costSum, bool costExact);
    void applyChanges(ListChanges &changes, FollowListener &listener);
    int64_t readDataVersion();
    bool refreshDataVersion();
    void forgetTotals();
    template<typename Work> void inWriteTransaction(Work work);
    void execute(const char *sql);
    bool readStoredCost(int32_t id, int64_t *cost);
    template<typename Bind> void updateField(TrainRecord *record, TrainField field, Bind bind);

    sqlite3 *db = nullptr;
    int loadedCount = 0;
    std::vector<std::unique_ptr<TrainRecord>> records;

    // Figures of the file as of dataVersion; another connection's commit changes it.
    int64_t dataVersion = -1;
    bool countKnown = false;
    int count = 0;
    bool costKnown = false;
    int64_t cost = 0;
    // The file's data_version as of the last time the list was read.
    int64_t listVersion = -1;
};

#endif // DBACCESS_H
