/*
 * Finds records outside one part of a read whose values equal those of a changed or new row, and
 * fetches their current rows. reread() leaves the results in found by train_id; addTo() looks
 * their list rows up by id and empties found.
 */
#include "movedrecords.h"

#include "connection.h"
#include "dbexception.h"
#include "listchanges.h"
#include "recordlist.h"
#include "statement.h"
#include "trainstable.h"

#include <sqlite3.h>

namespace {

// The train_id is left out, as a moved row differs in just that.
bool sameValues(const TrainRecord &a, const TrainRecord &b)
{
    return a.getCost() == b.getCost() && a.getRoadNumber() == b.getRoadNumber()
        && a.getNotes() == b.getNotes() && a.getReportingMark() == b.getReportingMark()
        && a.getType() == b.getType();
}

// New rows beyond this many are not looked for among the records under other ids: a bulk of
// new rows is rarely a row moved.
const size_t movedRowsLookedFor = 16;

} // namespace

MovedRecords::MovedRecords(Connection &connection, TrainsTable &table, const RecordList &list)
    : connection(connection), table(table), list(list)
{
}

// Defined here because destroying found needs the complete TrainRecord, which the header only
// declares.
MovedRecords::~MovedRecords() = default;

void MovedRecords::reread(const ListChanges &changes, size_t first, size_t last)
{
    std::vector<const TrainRecord *> values;
    for (const auto &entry : changes.changedValues())
        values.push_back(&entry.second);
    for (const auto &record : changes.addedRows())
        values.push_back(record.get());
    // Changed and added rows count together: with 17 of them nothing is searched.
    if (values.empty() || values.size() > movedRowsLookedFor)
        return;
    for (int row = 0; row < list.size(); ++row) {
        // Jumps over the part's own records: with first 100 and last 200, row 99 is followed by
        // 200. last may be the list's size, hence the check that follows.
        if (static_cast<size_t>(row) == first)
            row = static_cast<int>(last);
        if (row >= list.size())
            break;
        const TrainRecord &record = *list.at(row);
        bool same = false;
        for (const TrainRecord *moved : values)
            same = same || sameValues(record, *moved);
        if (!same)
            continue;
        Statement query = table.selectById(record.getId());
        const int result = query.step();
        if (result == SQLITE_ROW)
            found.emplace_back(record.getId(), TrainsTable::decode(query).record());
        else if (result == SQLITE_DONE)
            found.emplace_back(record.getId(), nullptr);
        else
            throw sqliteFailure("Can't read from database: %1", connection.handle());
    }
}

bool MovedRecords::addTo(std::vector<int> &removed,
                         std::vector<std::pair<int, TrainRecord>> &changed)
{
    bool others = false;
    // Rows go in after those the part found, so neither vector is sure to be ascending afterwards.
    for (auto &[id, values] : found) {
        // The list is in train_id order where parts are read.
        const int row = list.firstAbove(int64_t(id) - 1);
        if (row >= list.size() || list.at(row)->getId() != id)
            continue;
        // Counts even where the row turns out unchanged and nothing is added.
        others = true;
        if (!values)
            removed.push_back(row);
        else if (!sameValues(*list.at(row), *values))
            changed.emplace_back(row, std::move(*values));
    }
    found.clear();
    return others;
}
