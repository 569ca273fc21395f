/*
 * Sorts the row numbers of a train model by one column and tells which of two rows comes first.
 * Both follow one rule: the column's value, turned round for a descending order, then the lower
 * row number. A full sort first reads the values into a compact form, packed integers for numbers
 * and byte keys for texts, while before reads its two rows afresh at each call. The two have to
 * agree, because rows are later placed by a search with before in lists that sorted has made.
 */
#include "rowsorter.h"

#include "textorder.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "traintablemodel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// One row while its texts sort: the key's first eight bytes inline, so that most comparisons
// need no other memory, and where the rest lies.
struct KeyedRow
{
    uint64_t head;
    uint32_t row;
    // Bytes of the whole key, those in head included.
    uint32_t length;
};

// The first byte lands in the highest bits, so comparing two heads as integers compares the keys
// byte by byte. A short key is filled up with zeros: "ab" gives 0x6162000000000000.
uint64_t headOf(const std::string &keys, size_t start, size_t length)
{
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < length ? static_cast<unsigned char>(keys[start + i]) : 0u);
    return head;
}

// Negative, zero or positive as the keys compare.
int compareKeys(const KeyedRow &a, const KeyedRow &b, const std::string &keys,
                const std::vector<size_t> &starts)
{
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    // The heads are equal here, so bytes are left to compare only when both keys go past eight.
    if (a.length > 8 && b.length > 8) {
        const size_t common = std::min(a.length, b.length) - 8;
        if (const int rest
            = std::memcmp(keys.data() + starts[a.row] + 8, keys.data() + starts[b.row] + 8, common))
            return rest;
    }
    // Now one key begins the other, and the shorter goes first. This also parts keys that only the
    // zero filling made alike.
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
}

} // namespace

RowSorter::RowSorter(const TrainTableModel &model, int column, Qt::SortOrder order)
    : model(model), column(column), descending(order == Qt::DescendingOrder)
{
}

// A column that isn't one of the two numbers counts as text, and text reads the reporting mark for
// those it doesn't name.
bool RowSorter::isText() const
{
    return column != RoadNumberColumn && column != CostColumn;
}

std::string RowSorter::text(int row) const
{
    const TrainRecord *record = model.record(row);
    if (!record)
        return {};
    switch (column) {
    case TypeColumn:
        return record->getType();
    case NotesColumn:
        return record->getNotes();
    default:
        return record->getReportingMark();
    }
}

uint32_t RowSorter::number(int row) const
{
    const TrainRecord *record = model.record(row);
    if (!record)
        return 0;
    return column == CostColumn ? record->getCost() : record->getRoadNumber();
}

bool RowSorter::before(int a, int b) const
{
    int order = 0;
    if (isText()) {
        order = TextOrder::compare(text(a), text(b));
    } else {
        const uint32_t x = number(a), y = number(b);
        order = x == y ? 0 : (x < y ? -1 : 1);
    }
    // Only the value's order is turned; the tie below still goes by ascending row. A row is not
    // before itself, as the standard sorts and searches require.
    if (descending)
        order = -order;
    return order != 0 ? order < 0 : a < b;
}

std::vector<int> RowSorter::sorted() const
{
    return isText() ? sortedTexts() : sortedNumbers();
}

std::vector<int> RowSorter::sortedNumbers() const
{
    const int rows = model.rowCount();
    // The value above the row: one integer comparison orders two rows wholly.
    std::vector<uint64_t> packed(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        // Turning the value instead of the comparison leaves the row in the low half ascending.
        // Descending, 5 becomes 4294967290 and 7 becomes 4294967288, so 7 comes first.
        const uint32_t value = descending ? UINT32_MAX - number(row) : number(row);
        packed[static_cast<size_t>(row)] = (uint64_t {value} << 32) | static_cast<uint32_t>(row);
    }
    std::sort(packed.begin(), packed.end());
    std::vector<int> result(packed.size());
    for (size_t i = 0; i < packed.size(); ++i)
        result[i] = static_cast<int>(packed[i] & UINT32_MAX);
    return result;
}

std::vector<int> RowSorter::sortedTexts() const
{
    const int rows = model.rowCount();
    std::string keys;
    std::vector<size_t> starts(static_cast<size_t>(rows));
    std::vector<KeyedRow> keyed(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const size_t start = keys.size();
        TextOrder::appendKey(text(row), keys);
        // Offsets rather than pointers, since keys may move in memory as it grows. They are
        // indexed by row, so they still fit after keyed is sorted.
        starts[static_cast<size_t>(row)] = start;
        keyed[static_cast<size_t>(row)]
            = {0, static_cast<uint32_t>(row), static_cast<uint32_t>(keys.size() - start)};
    }
    for (KeyedRow &entry : keyed)
        entry.head = headOf(keys, starts[entry.row], entry.length);
    const int sign = descending ? -1 : 1;
    std::sort(keyed.begin(), keyed.end(), [&](const KeyedRow &a, const KeyedRow &b) {
        const int order = sign * compareKeys(a, b, keys, starts);
        return order != 0 ? order < 0 : a.row < b.row;
    });
    std::vector<int> result(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        result[i] = static_cast<int>(keyed[i].row);
    // Texts of equal keys, already in the list's order, by their bytes.
    std::vector<std::pair<std::string, int>> tied;
    for (size_t first = 0; first < keyed.size();) {
        size_t end = first + 1;
        while (end < keyed.size() && compareKeys(keyed[end], keyed[first], keys, starts) == 0)
            ++end;
        if (end - first > 1) {
            tied.clear();
            bool differ = false;
            for (size_t i = first; i < end; ++i) {
                tied.emplace_back(text(result[i]), result[i]);
                differ = differ || tied.back().first != tied.front().first;
            }
            if (differ) {
                // "Erie" and "érié" share a key, so their bytes decide, as they do in
                // TextOrder::compare: "Erie" first when ascending, last when descending. The
                // stable sort keeps identical texts in row order.
                std::stable_sort(tied.begin(), tied.end(), [&](const auto &a, const auto &b) {
                    return descending ? a.first > b.first : a.first < b.first;
                });
                for (size_t i = first; i < end; ++i)
                    result[i] = tied[i - first].second;
            }
        }
        first = end;
    }
    return result;
}
