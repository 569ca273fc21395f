#include "trainstable.h"

#include "connection.h"
#include "statement.h"

#include <sqlite3.h>

#include <QString>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

const char TrainsTable::createSql[]
    = "CREATE TABLE \"Trains\" (train_id INTEGER PRIMARY KEY NOT NULL,\n"
      " Reporting_Mark TEXT,\n"
      " Road_Num INTEGER,\n"
      " Type TEXT,\n"
      " Cost INTEGER,\n"
      " Notes TEXT )";

namespace {

// In the order that decode and selectIndex expect.
const std::string selectColumns
    = "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes FROM Trains ";
const std::string selectAllSql = selectColumns + "ORDER BY train_id";
const std::string selectAfterSql = selectColumns + "WHERE train_id > ? ORDER BY train_id LIMIT ?";
const std::string selectBetweenSql
    = selectColumns + "WHERE train_id > ? AND train_id <= ? ORDER BY train_id LIMIT ?";
const std::string selectByIdSql = selectColumns + "WHERE train_id = ?";

bool fitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min()
        && value <= std::numeric_limits<int32_t>::max();
}

DBException tooWide(const char *format, int64_t id, const char *which = "")
{
    return failure(
        format, which + std::string("train_id ") + std::to_string(id) + " does not fit in 32 bits");
}

bool sameName(const std::string &a, const char *b)
{
    return QString::fromStdString(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// A name from the file as an SQL identifier.
std::string quoted(const std::string &name)
{
    std::string sql = "\"";
    for (char c : name) {
        sql += c;
        if (c == '"')
            sql += '"';
    }
    return sql + '"';
}

std::string nameList(const std::vector<std::string> &names)
{
    std::string sql;
    for (const std::string &name : names)
        sql += (sql.empty() ? "" : ", ") + quoted(name);
    return sql;
}

} // namespace

DBException notUnique(int32_t id)
{
    // Rows are found by train_id; where another tool made it no key, one id may name several
    // rows, and a change meant for one record would reach them all.
    return failure("Can't execute prepared statement: %1",
                   "train_id " + std::to_string(id) + " is not unique in the file");
}

TrainsTable::TrainsTable(Connection &connection) : connection(connection) { }

void TrainsTable::learnShape()
{
    sqlite3 *db = connection.handle();
    kind = TrainsShape::OtherRowid;
    rowid.clear();
    {
        Statement type(db,
                       "SELECT type FROM sqlite_master WHERE name = 'Trains' COLLATE NOCASE "
                       "AND type IN ('table', 'view')");
        const int found = type.step();
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            throw sqliteFailure("Can't read from database: %1", db);
        if (found == SQLITE_ROW && type.columnText(0) == "view") {
            kind = TrainsShape::View;
            return;
        }
    }
    std::vector<std::string> names;
    std::vector<std::string> keys;
    bool integerKey = false;
    {
        Statement columns(db, "PRAGMA table_info(Trains)");
        int result;
        while ((result = columns.step()) == SQLITE_ROW) {
            names.push_back(columns.columnText(1));
            if (columns.columnInt(5) > 0) {
                keys.push_back(names.back());
                integerKey = sameName(columns.columnText(2), "INTEGER");
            }
        }
        if (result != SQLITE_DONE)
            throw sqliteFailure("Can't read from database: %1", db);
    }
    // A name for the rowid that no column of the user's takes; without one the rowid cannot
    // be asked for, and whether there is one does not matter.
    for (const char *alias : {"_rowid_", "rowid", "oid"}) {
        bool taken = false;
        for (const std::string &name : names)
            taken = taken || sameName(name, alias);
        if (taken)
            continue;
        const std::string probe = std::string("SELECT ") + alias + " FROM Trains LIMIT 0";
        try {
            Statement asked(db, probe.c_str());
        } catch (const DBException &e) {
            if (e.sqliteCode() != SQLITE_ERROR)
                throw;
            kind = TrainsShape::WithoutRowid;
            return;
        }
        rowid = alias;
        break;
    }
    // An INTEGER PRIMARY KEY of one column is the rowid, unless SQLite keeps an index for it
    // (as for "INTEGER PRIMARY KEY DESC").
    if (keys.size() != 1 || !sameName(keys[0], "train_id") || !integerKey)
        return;
    Statement indexes(db, "PRAGMA index_list(Trains)");
    int result;
    while ((result = indexes.step()) == SQLITE_ROW)
        if (indexes.columnText(3) == "pk")
            return;
    if (result != SQLITE_DONE)
        throw sqliteFailure("Can't read from database: %1", db);
    kind = TrainsShape::TrainIdIsRowid;
}

int64_t TrainsTable::sizeEstimate() const
{
    // Only a rowid gives its largest value without a walk through the table.
    if (rowid.empty())
        return -1;
    sqlite3 *db = connection.handle();
    auto asked = [db](const std::string &sql) {
        Statement query(db, sql.c_str());
        if (query.step() != SQLITE_ROW)
            throw sqliteFailure("Can't read from database: %1", db);
        return query.columnInt64(0);
    };
    const int64_t largest = asked("SELECT MAX(" + rowid + ") FROM Trains");
    // A row takes some bytes of the file, so the file bounds the guess: a few rows of huge
    // rowids must not make room for billions.
    const int64_t pages = asked("PRAGMA page_count");
    const int64_t pageBytes = asked("PRAGMA page_size");
    const int64_t bound = pages > 0 && pageBytes > 0 ? pages * (pageBytes / minimumRowBytes) : 0;
    return std::max<int64_t>(0, std::min(largest, bound));
}

Statement TrainsTable::selectAll() const
{
    return Statement(connection.handle(), selectAllSql.c_str());
}

Statement TrainsTable::selectAfter(int64_t after, int rows) const
{
    Statement query(connection.handle(), selectAfterSql.c_str());
    query.bindInt64(1, after);
    query.bindInt(2, rows);
    return query;
}

Statement TrainsTable::selectBetween(int64_t after, int64_t last, int rows) const
{
    Statement query(connection.handle(), selectBetweenSql.c_str());
    query.bindInt64(1, after);
    query.bindInt64(2, last);
    query.bindInt(3, rows);
    return query;
}

Statement TrainsTable::selectIds() const
{
    return Statement(connection.handle(), "SELECT train_id FROM Trains ORDER BY train_id");
}

Statement TrainsTable::selectById(int32_t id) const
{
    Statement query(connection.handle(), selectByIdSql.c_str());
    query.bindInt(1, id);
    return query;
}

Statement TrainsTable::selectCost() const
{
    return Statement(connection.handle(), "SELECT Cost FROM Trains WHERE train_id = ?");
}

Statement TrainsTable::update(TrainField field) const
{
    const char *sql = "UPDATE Trains SET Notes = ? WHERE train_id = ?";
    switch (field) {
    case TrainField::ReportingMark:
        sql = "UPDATE Trains SET Reporting_Mark = ? WHERE train_id = ?";
        break;
    case TrainField::RoadNumber:
        sql = "UPDATE Trains SET Road_Num = ? WHERE train_id = ?";
        break;
    case TrainField::Type:
        sql = "UPDATE Trains SET Type = ? WHERE train_id = ?";
        break;
    case TrainField::Cost:
        sql = "UPDATE Trains SET Cost = ? WHERE train_id = ?";
        break;
    case TrainField::Notes:
        break;
    }
    return Statement(connection.handle(), sql);
}

Statement TrainsTable::remove() const
{
    return Statement(connection.handle(), "DELETE FROM Trains WHERE train_id = ?");
}

std::vector<std::string> TrainsTable::otherColumns() const
{
    std::vector<std::string> names;
    if (kind == TrainsShape::View)
        return names;
    Statement columns(connection.handle(), "PRAGMA table_xinfo(Trains)");
    int result;
    while ((result = columns.step()) == SQLITE_ROW) {
        // hidden: 0 for an ordinary column; generated ones cannot be inserted.
        if (columns.columnInt(6) != 0)
            continue;
        const std::string name = columns.columnText(1);
        bool known = false;
        for (const char *column :
             {"train_id", "Reporting_Mark", "Road_Num", "Type", "Cost", "Notes"})
            known = known || sameName(name, column);
        if (!known)
            names.push_back(name);
    }
    if (result != SQLITE_DONE)
        throw sqliteFailure("Can't read from database: %1", connection.handle());
    return names;
}

Statement TrainsTable::selectOthersById(const std::vector<std::string> &names) const
{
    const std::string sql = "SELECT " + nameList(names) + " FROM Trains WHERE train_id = ?";
    return Statement(connection.handle(), sql.c_str());
}

Statement TrainsTable::insertWhole(const std::vector<std::string> &names) const
{
    std::string sql = "INSERT INTO Trains ( train_id, Reporting_Mark, Road_Num, Type, Cost, Notes";
    std::string values = " ) VALUES ( ?, ?, ?, ?, ?, ?";
    for (const std::string &name : names) {
        sql += ", " + quoted(name);
        values += ", ?";
    }
    sql += values + " )";
    return Statement(connection.handle(), sql.c_str());
}

int64_t TrainsTable::nextFreeId() const
{
    Statement largest(connection.handle(),
                      "SELECT MAX( train_id ) FROM Trains WHERE typeof( train_id ) = 'integer'");
    largest.stepExpecting(SQLITE_ROW);
    const int64_t above = largest.columnInt64(0);
    return above == std::numeric_limits<int64_t>::max() ? above : std::max<int64_t>(above + 1, 1);
}

int64_t TrainsTable::insertNew() const
{
    sqlite3 *db = connection.handle();
    const char format[] = "Can't execute prepared statement: %1";
    int64_t id = 0;
    if (kind == TrainsShape::TrainIdIsRowid) {
        Statement insert(db, "INSERT INTO Trains ( Reporting_Mark ) VALUES ( 'NEW' )");
        insert.stepExpecting(SQLITE_DONE);
        id = sqlite3_last_insert_rowid(db);
    } else {
        // SQLite gives such a train_id nothing: the new row takes one above every other,
        // chosen in the same transaction, so it names this row alone.
        id = nextFreeId();
        if (!fitsInt32(id))
            throw tooWide(format, id, "the new ");
        Statement insert(db, "INSERT INTO Trains ( train_id, Reporting_Mark ) VALUES ( ?, 'NEW' )");
        insert.bindInt64(1, id);
        insert.stepExpecting(SQLITE_DONE);
    }
    // A trigger may skip the insert; the last insert id is then an older row's.
    if (sqlite3_changes(db) != 1)
        throw failure(format, "no row was added");
    if (!fitsInt32(id))
        throw tooWide(format, id, "the new ");
    return id;
}

std::unique_ptr<TrainRecord> TrainsTable::decodeRecord(const Statement &row, StoredCost *cost)
{
    RowImage image = decode(row, cost);
    return std::make_unique<TrainRecord>(image.id, image.reportingMark, std::move(image.roadNumber),
                                         image.type, std::move(image.cost), image.notes);
}

StoredCost TrainsTable::storedCost(const Statement &row, int column)
{
    const int type = row.columnType(column);
    return {row.columnInt64(column), type == SQLITE_INTEGER || type == SQLITE_NULL};
}

StoredCost costOf(const StoredNumber &cost)
{
    return {cost.integer(), cost.isWhole()};
}

RowImage TrainsTable::decode(const Statement &row, StoredCost *cost)
{
    // Texts keep every byte, zero bytes included, so that writing the record back never
    // shortens a value that another tool stored. A wider id would be cut and make edits and
    // deletes reach another row.
    const int64_t id = row.columnInt64(0);
    if (!fitsInt32(id))
        throw tooWide("Can't read from database: %1", id);
    // The numbers as stored, whatever their type: read once for both the record and the
    // totals.
    StoredNumber stored = StoredNumber::column(row, selectIndex(TrainField::Cost));
    if (cost)
        *cost = costOf(stored);
    return {static_cast<int32_t>(id),
            row.columnTextView(selectIndex(TrainField::ReportingMark)),
            StoredNumber::column(row, selectIndex(TrainField::RoadNumber)),
            row.columnTextView(selectIndex(TrainField::Type)),
            std::move(stored),
            row.columnTextView(selectIndex(TrainField::Notes))};
}
