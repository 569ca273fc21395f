#include "importwrite.h"

#include "changerecorder.h"
#include "command.h"
#include "connection.h"
#include "dbexception.h"
#include "follower.h"
#include "statement.h"
#include "steprefused.h"
#include "totalscache.h"
#include "totalsreport.h"
#include "trainstable.h"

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

DBException tooWide(int64_t id)
{
    return failure(stepFailed,
                   "the new train_id " + std::to_string(id) + " does not fit in 32 bits");
}

} // namespace

ImportWrite::ImportWrite(LockPolicy &locks, Connection &connection, const TrainsTable &table,
                         TotalsCache &totals, RecordList &records, Follower &follower,
                         TotalsReport &reporting, ChangeRecorder *const &recorder)
    : locks(locks),
      connection(connection),
      table(table),
      records(records),
      follower(follower),
      reporting(reporting),
      recorder(recorder),
      change(connection, totals),
      totals(totals)
{
}

ImportWrite::~ImportWrite() = default;

void ImportWrite::begin()
{
    abandon();
    // What a follow under way has read may be older than this change.
    follower.drop();
    Command command(locks);
    if (table.shape() == TrainsShape::View)
        throw failure(stepFailed, "Trains is a view, which Consistra cannot change");
    change.begin();
    explicitIds = table.shape() != TrainsShape::TrainIdIsRowid;
    change.step([this]() -> int64_t {
        // SQLite gives such a train_id nothing: the new rows take the ones above every
        // other, chosen in this transaction, so that each names its row alone.
        if (explicitIds)
            nextId = table.nextFreeId();
        insert = std::make_unique<Statement>(connection.handle(),
                                             explicitIds ? insertWithIdSql : insertSql);
        return 0;
    });
}

void ImportWrite::add(ImportedTrain train)
{
    const uint64_t valuesPrint = recorder ? RowPrints::ofValues(train) : 0;
    add(train, valuesPrint, recordOf(train));
}

void ImportWrite::add(const ImportedTrain &train, uint64_t valuesPrint,
                      std::unique_ptr<TrainRecord> record)
{
    struct Row
    {
        ImportWrite &write;
        const ImportedTrain &train;
        int64_t id;
    } row {*this, train, 0};
    // One reference, which the function holds without an allocation of its own each row.
    change.step([&row]() -> int64_t {
        row.id = row.write.insertRow(row.train);
        return 1;
    });
    const auto id = static_cast<int32_t>(row.id);
    if (recorder)
        prints.add(id, RowPrints::ofRow(id, valuesPrint));
    record->setId(id);
    added.push_back(std::move(record));
}

std::unique_ptr<TrainRecord> ImportWrite::recordOf(const ImportedTrain &train)
{
    // An empty number is NULL in the file, and so in the record.
    auto number = [](const auto &value) {
        return value ? StoredNumber(static_cast<int64_t>(*value)) : StoredNumber();
    };
    auto text = [](const std::optional<std::string> &value) {
        return value ? std::string_view(*value) : std::string_view();
    };
    return std::make_unique<TrainRecord>(0, text(train.reportingMark), number(train.roadNumber),
                                         text(train.type), number(train.cost), text(train.notes));
}

int64_t ImportWrite::insertRow(const ImportedTrain &train)
{
    insert->reset();
    int index = 1;
    int64_t id = nextId;
    if (explicitIds) {
        if (id > std::numeric_limits<int32_t>::max())
            throw tooWide(id);
        insert->bindInt64(index++, nextId++);
    }
    bindText(*insert, index++, train.reportingMark);
    bindNumber(*insert, index++, train.roadNumber);
    bindText(*insert, index++, train.type);
    bindNumber(*insert, index++, train.cost);
    bindText(*insert, index, train.notes);
    insert->stepExpecting(SQLITE_DONE);

    sqlite3 *handle = connection.handle();
    // A trigger may skip the insert; the last insert id is then an older row's.
    if (sqlite3_changes(handle) != 1)
        throw failure(stepFailed, "no row was added");
    if (!explicitIds)
        id = sqlite3_last_insert_rowid(handle);
    if (id > std::numeric_limits<int32_t>::max())
        throw tooWide(id);
    totals.adjust().addRow({train.cost.value_or(0), true});
    return id;
}

void ImportWrite::reserve(size_t rows)
{
    // Only room to save copying: a guess from odd first rows must not take the memory that
    // the rows themselves need, so it is bounded, and room that cannot be had is done without.
    rows = std::min<size_t>(rows, 1100000);
    try {
        added.reserve(rows);
        if (recorder)
            prints.reserve(rows);
    } catch (const std::bad_alloc &) {
    }
}

void ImportWrite::commit()
{
    Command command(locks);
    insert.reset();
    // Room first, so that nothing can fail once the rows are committed.
    try {
        records.reserve(static_cast<size_t>(records.size()) + added.size());
        change.commit();
    } catch (...) {
        abandon();
        throw;
    }
    // Triggers or foreign-key actions changed more than the inserts: the next follow reads
    // what they reached.
    if (change.changedMore())
        follower.listRead(-1);
    records.append(std::move(added));
    RecordList::List().swap(added);
    reporting.afterCommand(change.changedElsewhere());
    RowPrints kept = std::move(prints);
    prints = RowPrints();
    if (recorder && kept.size() > 0)
        recorder->rowsImported(std::move(kept));
}

void ImportWrite::abandon()
{
    insert.reset();
    change.abandon();
    RecordList::List().swap(added);
    prints = RowPrints();
}

int ImportWrite::takeBack(const RowPrints &rows, StoredValues &removed)
{
    if (isOpen())
        throw failure(stepFailed, "an import is under way");
    follower.drop();
    Command command(locks);
    if (table.shape() == TrainsShape::View)
        throw failure(stepFailed, "Trains is a view, which Consistra cannot change");
    StoredValues taken;
    taken.reserve(rows.size() * 6);
    FileChange undo(connection, totals);
    undo.run([&]() -> int64_t {
        removeRows(rows, taken);
        return static_cast<int64_t>(rows.size());
    });
    if (undo.changedMore()) {
        totals.forget();
        follower.listRead(-1);
    }
    const std::vector<int> listRows = records.rowsOfIds(rows.allIds());
    records.removeRows(listRows);
    reporting.afterCommand(undo.changedElsewhere());
    removed = std::move(taken);
    return listRows.empty() ? -1 : listRows.front();
}

void ImportWrite::removeRows(const RowPrints &rows, StoredValues &removed)
{
    sqlite3 *db = connection.handle();
    Statement query = table.selectById(0);
    Statement remove = table.remove();
    const std::string unchanged = " Nothing was changed.";
    for (size_t row = 0; row < rows.size(); ++row) {
        const int32_t id = rows.id(row);
        query.reset();
        query.bindInt(1, id);
        int found = 0;
        bool same = false;
        int result;
        while ((result = query.step()) == SQLITE_ROW) {
            if (++found == 1) {
                same = RowPrints::of(query) == rows.print(row);
                removed.takeRow(query, 0, 6);
            }
        }
        if (result != SQLITE_DONE)
            throw sqliteFailure(stepFailed, db);
        if (found == 0)
            throw StepRefused("Another program has since deleted the record with train_id "
                              + std::to_string(id) + "." + unchanged);
        if (found > 1 || !same)
            throw StepRefused("Another program has since changed the record with train_id "
                              + std::to_string(id) + "." + unchanged);
        remove.reset();
        remove.bindInt(1, id);
        remove.stepExpecting(SQLITE_DONE);
        if (sqlite3_changes(db) != 1)
            throw failure(stepFailed, "the record was not deleted");
        const size_t cost = removed.size() - 6 + selectIndex(TrainField::Cost);
        totals.adjust().removeRow(
            {removed.integer(cost),
             removed.type(cost) == SQLITE_INTEGER || removed.type(cost) == SQLITE_NULL});
    }
}
