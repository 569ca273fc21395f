#include "rowsorter.h"

#include "textorder.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "trainrows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// One row while its texts sort: the key's first eight bytes inline, so that most comparisons
// need no other memory, and where the rest lies.
struct KeyedRow
{
    uint64_t head;
    uint32_t row;
    uint32_t length;
};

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
    if (a.length > 8 && b.length > 8) {
        const size_t common = std::min(a.length, b.length) - 8;
        if (const int rest
            = std::memcmp(keys.data() + starts[a.row] + 8, keys.data() + starts[b.row] + 8, common))
            return rest;
    }
    return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
}

// Integers and reals by value, exactly, then texts and then blobs, each by their bytes.
int rankOf(const StoredNumber &value)
{
    switch (value.type()) {
    case StoredNumber::Kind::Text:
        return 1;
    case StoredNumber::Kind::Blob:
        return 2;
    default:
        return 0;
    }
}

int compareWholeToReal(int64_t whole, double real)
{
    // Every int64 lies in [-2^63, 2^63); a real outside it is beyond them all.
    if (real >= 9223372036854775808.0)
        return -1;
    if (real < -9223372036854775808.0)
        return 1;
    const double floor = std::floor(real);
    const auto below = static_cast<int64_t>(floor);
    if (whole != below)
        return whole < below ? -1 : 1;
    return real > floor ? -1 : 0;
}

int compareNumbers(const StoredNumber &a, const StoredNumber &b)
{
    const int rankA = rankOf(a), rankB = rankOf(b);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    if (rankA > 0) {
        const int order = a.bytes().compare(b.bytes());
        return order == 0 ? 0 : (order < 0 ? -1 : 1);
    }
    const bool realA = !a.isWhole(), realB = !b.isWhole();
    if (!realA && !realB)
        return a.integer() == b.integer() ? 0 : (a.integer() < b.integer() ? -1 : 1);
    if (realA && realB) {
        const double x = a.realValue(), y = b.realValue();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    return realA ? -compareWholeToReal(b.integer(), a.realValue())
                 : compareWholeToReal(a.integer(), b.realValue());
}

const std::string noText;
const StoredNumber noNumber;

} // namespace

RowSorter::RowSorter(const TrainRows &model, int column, Qt::SortOrder order)
    : model(model), column(column), descending(order == Qt::DescendingOrder)
{
}

bool RowSorter::isText() const
{
    return column != RoadNumberColumn && column != CostColumn;
}

const std::string &RowSorter::text(int row) const
{
    const TrainRecord *record = model.record(row);
    if (!record)
        return noText;
    switch (column) {
    case TypeColumn:
        return record->getType();
    case NotesColumn:
        return record->getNotes();
    default:
        return record->getReportingMark();
    }
}

const StoredNumber &RowSorter::number(int row) const
{
    const TrainRecord *record = model.record(row);
    if (!record)
        return noNumber;
    return column == CostColumn ? record->getCost() : record->getRoadNumber();
}

bool RowSorter::before(int a, int b) const
{
    int order = 0;
    if (isText()) {
        order = TextOrder::compare(text(a), text(b));
    } else {
        order = compareNumbers(number(a), number(b));
    }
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
    std::vector<int> result(static_cast<size_t>(rows));
    // Whole numbers, nearly always all of them, sort by one key each: the value, or its
    // complement for a descending order, and then the row.
    std::vector<std::pair<int64_t, int>> keyed;
    keyed.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const StoredNumber &value = number(row);
        if (!value.isWhole())
            break;
        keyed.emplace_back(descending ? ~value.integer() : value.integer(), row);
    }
    if (keyed.size() == result.size()) {
        std::sort(keyed.begin(), keyed.end());
        for (size_t i = 0; i < keyed.size(); ++i)
            result[i] = keyed[i].second;
        return result;
    }
    for (int row = 0; row < rows; ++row)
        result[static_cast<size_t>(row)] = row;
    std::sort(result.begin(), result.end(), [this](int a, int b) { return before(a, b); });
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
