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

ListChanges::ListChanges(const List &list)
    : list(list),
      first(0),
      inOrder(std::is_sorted(list.begin(), list.end(),
                             [](const auto &a, const auto &b) { return a->getId() < b->getId(); })),
      cursor(0)
{
    if (!inOrder)
        leaveOrder();
}

ListChanges::ListChanges(const List &list, size_t first)
    : list(list), first(std::min(first, list.size())), inOrder(true), cursor(this->first)
{
}

void ListChanges::leaveOrder()
{
    // What the walk took so far stays taken; what it passed by may still come.
    inOrder = false;
    seen.assign(list.size() - first, false);
    for (size_t i = first; i < cursor; ++i)
        seen[i - first] = true;
    for (const auto &[from, to] : removed)
        for (int i = from; i <= to; ++i)
            seen[static_cast<size_t>(i) - first] = false;
    removed.clear();
    for (size_t i = first; i < list.size(); ++i)
        largestId = std::max(largestId, list[i]->getId());
}

int ListChanges::findUnseen(int32_t id)
{
    // A read that began in the middle comes round to the first row.
    if (cursor >= list.size())
        cursor = first;
    // The file gives its rows in train_id order and the list mostly holds them in the order
    // of the last read, so a plain walk along the list finds nearly every row.
    if (cursor < list.size() && !seen[cursor - first] && list[cursor]->getId() == id)
        return static_cast<int>(cursor);
    // A row beyond every record's id is new; no search needed for a row added elsewhere.
    if (first >= list.size() || id > largestId)
        return -1;
    if (byId.empty()) {
        byId.reserve(list.size() - first);
        for (size_t i = first; i < list.size(); ++i)
            byId.emplace_back(list[i]->getId(), static_cast<int>(i));
        std::sort(byId.begin(), byId.end());
    }
    // Where another tool made train_id no key, one id may stand for several records: each
    // row takes the first one that no row has taken yet.
    auto entry = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, -1));
    for (; entry != byId.end() && entry->first == id; ++entry)
        if (!seen[static_cast<size_t>(entry->second) - first])
            return entry->second;
    return -1;
}

void ListChanges::noteRemoved(size_t position)
{
    const int row = static_cast<int>(position);
    if (!removed.empty() && removed.back().second == row - 1)
        removed.back().second = row;
    else
        removed.emplace_back(row, row);
}

void ListChanges::match(size_t position, const RowImage &row)
{
    const TrainRecord &record = *list[position];
    if (!holds(record, row))
        changes.emplace_back(static_cast<int>(position), std::move(*row.record()));
}

bool ListChanges::takeInOrder(const RowImage &row)
{
    if (anyRow && row.id < lastRowId)
        return false;
    anyRow = true;
    lastRowId = row.id;
    // Records of smaller ids that no row named are gone; where ids repeat, the rows of one id
    // take its records in turn.
    while (cursor < list.size() && list[cursor]->getId() < row.id)
        noteRemoved(cursor++);
    if (cursor < list.size() && list[cursor]->getId() == row.id)
        match(cursor++, row);
    else
        additions.push_back(row.record());
    return true;
}

void ListChanges::take(const RowImage &row)
{
    if (inOrder) {
        if (takeInOrder(row))
            return;
        leaveOrder();
    }
    const int position = findUnseen(row.id);
    if (position < 0) {
        additions.push_back(row.record());
        return;
    }
    seen[static_cast<size_t>(position) - first] = true;
    cursor = static_cast<size_t>(position) + 1;
    match(static_cast<size_t>(position), row);
}

void ListChanges::finish()
{
    finish(list.size());
}

void ListChanges::finish(size_t last)
{
    last = std::min(last, list.size());
    if (inOrder) {
        while (cursor < last)
            noteRemoved(cursor++);
        return;
    }
    for (size_t i = first; i < last; ++i)
        if (!seen[i - first])
            noteRemoved(i);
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
