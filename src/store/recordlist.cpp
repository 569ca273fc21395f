/*
 * Keeps the records and wraps changes to them in listener calls. Single runs go through insert()
 * and remove(), scattered ones through renumber(), which gives the listener a map from old rows to
 * new. New values are written into the existing record objects and announced only afterwards,
 * through changed(). Searches by train_id rest on firstAbove(), whose answer is exact only while
 * the list is in that order.
 */
#include "recordlist.h"

#include "recordlistlistener.h"

#include <algorithm>
#include <iterator>

void RecordList::setListener(RecordListListener *listener)
{
    this->listener = listener;
}

int RecordList::rowOf(const TrainRecord *record) const
{
    const auto found = std::find_if(records.begin(), records.end(),
                                    [record](const auto &held) { return held.get() == record; });
    return found == records.end() ? -1 : static_cast<int>(found - records.begin());
}

int RecordList::rowOfId(int32_t id) const
{
    // The list is in train_id order but for rows added since: a binary search finds most.
    const int guess = firstAbove(id - int64_t(1));
    if (guess < size() && at(guess)->getId() == id)
        return guess;
    // Reached for a record out of order, but also for an id the list lacks, which costs a full
    // scan.
    const auto found = std::find_if(records.begin(), records.end(),
                                    [id](const auto &held) { return held->getId() == id; });
    return found == records.end() ? -1 : static_cast<int>(found - records.begin());
}

std::vector<int> RecordList::rowsOfIds(std::vector<int32_t> ids) const
{
    // Sorted once so that each record needs only a binary search; the result follows list order,
    // not the order of ids.
    std::sort(ids.begin(), ids.end());
    std::vector<int> rows;
    for (size_t row = 0; row < records.size(); ++row)
        if (std::binary_search(ids.begin(), ids.end(), records[row]->getId()))
            rows.push_back(static_cast<int>(row));
    return rows;
}

void RecordList::reserve(size_t rows)
{
    records.reserve(rows);
}

void RecordList::reset(List rows)
{
    if (listener)
        listener->aboutToReset();
    // The old records are destroyed here, so pointers to them must be dropped by the time
    // aboutToReset() returns.
    records = std::move(rows);
    if (listener)
        listener->reset();
}

void RecordList::insert(int first, List rows)
{
    if (rows.empty())
        return;
    const int last = first + static_cast<int>(rows.size()) - 1;
    if (listener)
        listener->aboutToInsert(first, last);
    records.insert(records.begin() + first, std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    if (listener)
        listener->inserted();
}

void RecordList::remove(int first, int last)
{
    if (first > last)
        return;
    if (listener)
        listener->aboutToRemove(first, last);
    records.erase(records.begin() + first, records.begin() + last + 1);
    if (listener)
        listener->removed();
}

void RecordList::removeRows(const std::vector<int> &rows)
{
    if (rows.empty())
        return;
    // With ascending, unique rows the span equals the count only if there is no gap: 4, 5, 6 span
    // 3 and are one run, while 4 and 6 span 3 but are two.
    if (rows.back() - rows.front() + 1 == static_cast<int>(rows.size())) {
        remove(rows.front(), rows.back());
        return;
    }
    // Removing rows 1 and 3 of five gives 0, -1, 1, -1, 2.
    std::vector<int> newRowOfOld(records.size());
    int next = 0;
    size_t removed = 0;
    for (size_t row = 0; row < records.size(); ++row) {
        if (removed < rows.size() && rows[removed] == static_cast<int>(row)) {
            newRowOfOld[row] = -1;
            ++removed;
        } else {
            newRowOfOld[row] = next++;
        }
    }
    renumber(newRowOfOld, {});
}

// The kept rows' new positions and those of the insertions must together cover 0 up to the new
// size, each once; a position left out would hold a null record.
void RecordList::renumber(const std::vector<int> &newRowOfOld, std::vector<Placed> insertions)
{
    size_t kept = 0;
    for (int row : newRowOfOld)
        kept += row >= 0 ? 1 : 0;
    // Allocated before the listener is told, so that a failure here leaves no announcement without
    // its end.
    List after(kept + insertions.size());
    if (listener)
        listener->aboutToRenumber();
    for (size_t row = 0; row < records.size(); ++row)
        if (newRowOfOld[row] >= 0)
            after[static_cast<size_t>(newRowOfOld[row])] = std::move(records[row]);
    for (Placed &placed : insertions)
        after[static_cast<size_t>(placed.first)] = std::move(placed.second);
    // The removed records, still in the old vector, are destroyed by this assignment, before
    // renumbered() is called.
    records = std::move(after);
    if (listener)
        listener->renumbered(newRowOfOld);
}

void RecordList::replace(int row, TrainRecord values)
{
    *records[static_cast<size_t>(row)] = std::move(values);
    changed(row);
}

void RecordList::replaceAll(std::vector<std::pair<int, TrainRecord>> changes)
{
    // Every record first: a listener placing one run must find the others' values as new.
    std::vector<std::pair<int, int>> runs;
    // Rows 2, 3 and 7 become the runs [2, 3] and [7, 7]; this needs them ascending.
    for (auto &[row, values] : changes) {
        *records[static_cast<size_t>(row)] = std::move(values);
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    if (listener && !runs.empty())
        listener->changed(runs);
}

void RecordList::changed(int row)
{
    if (listener && row >= 0 && row < size())
        listener->changed({{row, row}});
}

// With ids 2, 5, 9, firstAbove(5) gives 2 and firstAbove(4) gives 1, the row of 5 itself. The
// 64-bit id lets callers pass one less than the smallest train_id without overflow.
int RecordList::firstAbove(int64_t id) const
{
    // A binary search, as if the list were in train_id order; where it is not, the row found
    // is only a guess.
    int low = 0;
    int high = size();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (at(middle)->getId() <= id)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Tries a plain insertion between two neighbours first, then merges, and renumbers only if the new
// rows end up scattered.
int RecordList::insertInIdOrder(List rows)
{
    if (rows.empty())
        return -1;
    const auto byId = [](const auto &a, const auto &b) { return a->getId() < b->getId(); };
    if (!std::is_sorted(rows.begin(), rows.end(), byId))
        std::stable_sort(rows.begin(), rows.end(), byId);
    // All of them between two neighbours of the list, as a Delete of a block leaves them.
    const int first = firstAbove(int64_t(rows.front()->getId()) - 1);
    // In an ordered list this holds by the search itself; it fails only where the order is broken.
    const bool afterAll = first == 0 || at(first - 1)->getId() < rows.front()->getId();
    const bool beforeAll = first == size() || at(first)->getId() > rows.back()->getId();
    if (afterAll && beforeAll) {
        insert(first, std::move(rows));
        return first;
    }
    // One pass over both, as in a merge: the list's records keep their order.
    std::vector<int> newRowOfOld(records.size());
    std::vector<Placed> placed;
    placed.reserve(rows.size());
    size_t next = 0;
    int position = 0;
    for (size_t old = 0; old < records.size(); ++old) {
        // The strict comparison puts a new row after a record with the same id. For a list of 10,
        // 20, 30 and new rows 15 and 25, the new ones land at 1 and 3 and the old ones at 0, 2, 4.
        while (next < rows.size() && rows[next]->getId() < records[old]->getId())
            placed.emplace_back(position++, std::move(rows[next++]));
        newRowOfOld[old] = position++;
    }
    while (next < rows.size())
        placed.emplace_back(position++, std::move(rows[next++]));
    const int firstPlaced = placed.front().first;
    // Positions 1 and 3 span three rows for two records, so they are scattered; without a gap an
    // ordinary insertion does.
    if (placed.back().first - firstPlaced + 1 != static_cast<int>(placed.size())) {
        renumber(newRowOfOld, std::move(placed));
        return firstPlaced;
    }
    List run;
    run.reserve(placed.size());
    for (Placed &one : placed)
        run.push_back(std::move(one.second));
    insert(firstPlaced, std::move(run));
    return firstPlaced;
}
