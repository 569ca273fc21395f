#include "listchanges.h"

#include <algorithm>
#include <string>

std::unique_ptr<TrainRecord> RowImage::record() const
{
    return std::make_unique<TrainRecord>(id, std::string(reportingMark), roadNumber,
                                         std::string(type), cost, std::string(notes));
}

bool ListChanges::holds(const TrainRecord &record, const RowImage &row)
{
    return record.getRoadNumber() == row.roadNumber && record.getCost() == row.cost
        && record.getReportingMark() == row.reportingMark && record.getType() == row.type
        && record.getNotes() == row.notes;
}

ListChanges::ListChanges(const List &list) : list(list), seen(list.size(), false)
{
    for (const auto &record : list)
        largestId = std::max(largestId, record->getId());
}

void ListChanges::startAt(size_t position)
{
    cursor = position;
}

int ListChanges::findUnseen(int32_t id)
{
    // A read that began in the middle comes round to the first row.
    if (cursor >= list.size())
        cursor = 0;
    // The file gives its rows in train_id order and the list holds them in the order of the
    // last read, so a plain walk along the list finds nearly every row.
    if (cursor < list.size() && !seen[cursor] && list[cursor]->getId() == id)
        return static_cast<int>(cursor);
    // A row beyond every record's id is new; no search needed for a row added elsewhere.
    if (list.empty() || id > largestId)
        return -1;
    if (byId.empty()) {
        byId.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            byId.emplace_back(list[i]->getId(), static_cast<int>(i));
        std::sort(byId.begin(), byId.end());
    }
    // Where another tool made train_id no key, one id may stand for several records: each
    // row takes the first one that no row has taken yet.
    auto entry = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, -1));
    for (; entry != byId.end() && entry->first == id; ++entry)
        if (!seen[static_cast<size_t>(entry->second)])
            return entry->second;
    return -1;
}

void ListChanges::take(const RowImage &row)
{
    const int position = findUnseen(row.id);
    if (position < 0) {
        additions.push_back(row.record());
        return;
    }
    seen[static_cast<size_t>(position)] = true;
    cursor = static_cast<size_t>(position) + 1;
    const TrainRecord &record = *list[static_cast<size_t>(position)];
    if (!holds(record, row))
        changes.emplace_back(position, std::move(*row.record()));
}

void ListChanges::finish()
{
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i])
            continue;
        const int position = static_cast<int>(i);
        if (!removed.empty() && removed.back().second == position - 1)
            removed.back().second = position;
        else
            removed.emplace_back(position, position);
    }
    std::sort(changes.begin(), changes.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
}

const std::vector<std::pair<int, int>> &ListChanges::removedRuns() const
{
    return removed;
}

std::vector<std::pair<int, TrainRecord>> &ListChanges::changed()
{
    return changes;
}

ListChanges::List &ListChanges::added()
{
    return additions;
}
