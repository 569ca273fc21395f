#include "trainimport.h"

#include "changerecorder.h"
#include "dbaccess.h"
#include "statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <new>

namespace {

// Every column named, so that no default of another tool's Trains fills one: the row holds
// what was bound.
const char insertSql[] = "INSERT INTO Trains ( Reporting_Mark, Road_Num, Type, Cost, Notes ) "
                         "VALUES ( ?, ?, ?, ?, ? )";
const char insertWithIdSql[]
    = "INSERT INTO Trains ( train_id, Reporting_Mark, Road_Num, Type, Cost, Notes ) "
      "VALUES ( ?, ?, ?, ?, ?, ? )";

const char stepFailed[] = "Can't execute prepared statement: %1";

void bindText(Statement &insert, int index, const std::optional<std::string> &text)
{
    // The text stays in the import's hands until the row is stepped.
    if (text)
        insert.bindStaticText(index, *text);
    else
        insert.bindNull(index);
}

template<typename Number>
void bindNumber(Statement &insert, int index, const std::optional<Number> &number)
{
    if (number)
        insert.bindInt64(index, static_cast<int64_t>(*number));
    else
        insert.bindNull(index);
}

} // namespace

TrainImport::TrainImport(DBAccess &db) : db(db)
{
    db.follower.drop();
    Command command(db.locks);
    db.refuseView();
    transaction.emplace(db.connection, Transaction::Write);
    db.totals.check();
    totalsBefore = db.totals.kept();
    changesBefore = sqlite3_total_changes(db.connection.handle());
    explicitIds = db.table.shape() != TrainsShape::TrainIdIsRowid;
    if (explicitIds) {
        // SQLite gives such a train_id nothing: the new rows take the ones above every
        // other, chosen in this transaction, so that each names its row alone.
        Statement largest(db.connection.handle(),
                          "SELECT MAX( train_id ) FROM Trains WHERE typeof( train_id ) = "
                          "'integer'");
        largest.stepExpecting(SQLITE_ROW);
        nextId = std::max<int64_t>(largest.columnInt64(0) + 1, 1);
    }
    insert = std::make_unique<Statement>(db.connection.handle(),
                                         explicitIds ? insertWithIdSql : insertSql);
    db.importing = true;
}

TrainImport::~TrainImport()
{
    db.importing = false;
    insert.reset();
    if (transaction) {
        // Rolled back: the figures are the ones from before.
        transaction.reset();
        db.totals.adjust() = totalsBefore;
    }
}

void TrainImport::add(ImportedTrain train)
{
    insert->reset();
    int index = 1;
    int64_t id = nextId;
    if (explicitIds) {
        if (id > std::numeric_limits<int32_t>::max())
            throw failure(stepFailed,
                          "the new train_id " + std::to_string(id) + " does not fit in 32 bits");
        insert->bindInt64(index++, nextId++);
    }
    bindText(*insert, index++, train.reportingMark);
    bindNumber(*insert, index++, train.roadNumber);
    bindText(*insert, index++, train.type);
    bindNumber(*insert, index++, train.cost);
    bindText(*insert, index, train.notes);
    insert->stepExpecting(SQLITE_DONE);

    sqlite3 *handle = db.connection.handle();
    // A trigger may skip the insert; the last insert id is then an older row's.
    if (sqlite3_changes(handle) != 1)
        throw failure(stepFailed, "no row was added");
    if (!explicitIds)
        id = sqlite3_last_insert_rowid(handle);
    if (id > std::numeric_limits<int32_t>::max())
        throw failure(stepFailed,
                      "the new train_id " + std::to_string(id) + " does not fit in 32 bits");
    db.totals.adjust().addRow({train.cost.value_or(0), true});
    if (db.recorder)
        keep(id, train);
    // An empty number is NULL in the file, and so in the record.
    auto number = [](const auto &value) {
        return value ? StoredNumber(static_cast<int64_t>(*value)) : StoredNumber();
    };
    added.push_back(std::make_unique<TrainRecord>(
        static_cast<int32_t>(id), std::move(train.reportingMark).value_or(std::string()),
        number(train.roadNumber), std::move(train.type).value_or(std::string()), number(train.cost),
        std::move(train.notes).value_or(std::string())));
}

void TrainImport::reserve(size_t rows)
{
    // Only room to save copying: a guess from odd first rows must not take the memory that
    // the rows themselves need, so it is bounded, and room that cannot be had is done without.
    rows = std::min<size_t>(rows, 1100000);
    try {
        added.reserve(rows);
        if (db.recorder)
            stored.reserve(rows * 6);
    } catch (const std::bad_alloc &) {
    }
}

void TrainImport::commit()
{
    Command command(db.locks);
    insert.reset();
    // Room first, so that nothing can fail once the rows are committed.
    db.records.reserve(static_cast<size_t>(db.records.size()) + added.size());
    // Triggers or foreign-key actions changed more than the inserts: the next follow reads
    // what they reached.
    const bool more = sqlite3_total_changes(db.connection.handle()) - changesBefore
        != static_cast<int64_t>(added.size());
    try {
        transaction->commit();
    } catch (const DBException &) {
        transaction.reset();
        db.totals.adjust() = totalsBefore;
        throw;
    }
    transaction.reset();
    if (more) {
        db.totals.forget();
        db.follower.listRead(-1);
    }
    db.importing = false;
    db.records.append(std::move(added));
    db.reportCommand();
    if (db.recorder && stored.size() > 0)
        db.recorder->rowsAdded(std::move(stored), ChangeRecorder::Added::Import);
}

void TrainImport::keep(int64_t id, const ImportedTrain &train)
{
    // As bound: Trains' own column types keep such values as they are, and any other
    // conversion only makes the undo refuse, as for a row changed since.
    auto text = [this](const std::optional<std::string> &value) {
        if (value)
            stored.appendText(*value);
        else
            stored.appendNull();
    };
    auto number = [this](auto value) {
        if (value)
            stored.appendInteger(static_cast<int64_t>(*value));
        else
            stored.appendNull();
    };
    stored.appendInteger(id);
    text(train.reportingMark);
    number(train.roadNumber);
    text(train.type);
    number(train.cost);
    text(train.notes);
}
