/*
 * Sorts row numbers by one column and merges further rows into an order already sorted. Text
 * columns go through TextKeys, which packs each text into a byte key and sorts by key, then by the
 * text's own bytes; number columns sort by plain integers where all values are whole and otherwise
 * by before. Equal values go by the lower row number in both directions, which the merges rely on
 * to find one fixed place for a row. Pointers to the records' texts are held during a call, so the
 * model must not change meanwhile.
 */
#include "rowsorter.h"

#include "textorder.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "trainrows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string_view>
#include <utility>

namespace {

// One row while its texts sort: the key's first eight bytes inline, so that most comparisons
// need no other memory, and where the rest lies (row: its place in the rows sorted).
struct KeyedRow
{
    uint64_t head;
    uint32_t row;
    uint32_t length;
};

uint64_t headOf(const std::string &keys, size_t start, size_t length)
{
    uint64_t head = 0;
    // The first byte lands highest, so two heads compared as integers order as their bytes do:
    // "ab" gives 0x6162000000000000. Keys under eight bytes are filled up with zeros.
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
    // Here the shorter key is the beginning of the longer one and comes first. This also tells a
    // real zero byte from the filling: "a" and "a" with a zero byte after it share a head, but
    // have lengths 1 and 2.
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
    // The range checks above keep the cast below defined. The whole number is compared with the
    // floor and not turned into a double, which would round 2^53 + 1 to 2^53. Against 3.5, 3
    // equals the floor and the fraction puts it before; against -3.5, -3 is above the floor of -4
    // and comes after.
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
    // The helper takes the whole number first, so its answer is turned round when a is the real.
    return realA ? -compareWholeToReal(b.integer(), a.realValue())
                 : compareWholeToReal(a.integer(), b.realValue());
}

constexpr size_t prefetchDistance = 16;

void prefetch(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    // Only a hint to the processor: a null address is allowed here.
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

int signOf(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Rows, ascending, sorted by their texts' packed keys, each text read once; the keys are kept
// beside, in the sorted order, for a merge.
struct TextKeys
{
    // given must be ascending, as ties are settled by the place in it. text must return a
    // reference that stays valid as long as this object, for the address is kept.
    template<typename Text>
    TextKeys(const std::vector<int> &given, const Text &text, bool descending)
    {
        starts.resize(given.size());
        keyed.resize(given.size());
        texts.resize(given.size());
        // Equal texts are mostly one shared text: its key is built once and kept once.
        struct Seen
        {
            const std::string *text = nullptr;
            size_t start = 0;
            uint32_t length = 0;
        };
        std::array<Seen, 256> seen {};
        for (size_t at = 0; at < given.size(); ++at) {
            const std::string *value = &text(given[at]);
            // The slot comes from the text's address without its low four bits. Two texts that
            // share a slot push each other out, which costs a second copy of a key but never gives
            // a wrong one, as the whole address is compared.
            Seen &last = seen[(reinterpret_cast<uintptr_t>(value) >> 4) & (seen.size() - 1)];
            if (last.text != value) {
                const size_t start = keys.size();
                TextOrder::appendKey(*value, keys);
                last = {value, start, static_cast<uint32_t>(keys.size() - start)};
            }
            texts[at] = value;
            // An offset and not a pointer, since keys may move in memory as it grows.
            starts[at] = last.start;
            keyed[at] = {0, static_cast<uint32_t>(at), last.length};
        }
        for (KeyedRow &entry : keyed)
            entry.head = headOf(keys, starts[entry.row], entry.length);
        const int sign = descending ? -1 : 1;
        // The entries' places in given are in the rows' order: ties go by them.
        std::sort(keyed.begin(), keyed.end(), [&](const KeyedRow &a, const KeyedRow &b) {
            // The sign turns the key order only: rows of equal keys stay ascending in a descending
            // sort too.
            const int order = sign * compareKeys(a, b, keys, starts);
            return order != 0 ? order < 0 : a.row < b.row;
        });
        // Texts of equal keys, already in the list's order, by their bytes.
        for (size_t first = 0; first < keyed.size();) {
            // The entries from first up to end share one key. Comparing each text with the first
            // one is enough to tell whether the run needs sorting, and the stable sort leaves
            // equal texts in row order.
            size_t end = first + 1;
            bool differ = false;
            for (; end < keyed.size() && compareKeys(keyed[end], keyed[first], keys, starts) == 0;
                 ++end)
                differ = differ || *texts[keyed[end].row] != *texts[keyed[first].row];
            if (differ)
                std::stable_sort(keyed.begin() + static_cast<std::ptrdiff_t>(first),
                                 keyed.begin() + static_cast<std::ptrdiff_t>(end),
                                 [&](const KeyedRow &a, const KeyedRow &b) {
                                     const std::string &x = *texts[a.row], &y = *texts[b.row];
                                     return descending ? x > y : x < y;
                                 });
            first = end;
        }
        rows.resize(keyed.size());
        for (size_t i = 0; i < keyed.size(); ++i)
            rows[i] = given[keyed[i].row];
    }

    // The key and the text of rows[i].
    std::string_view key(size_t i) const
    {
        return std::string_view(keys.data() + starts[keyed[i].row], keyed[i].length);
    }
    const std::string &text(size_t i) const { return *texts[keyed[i].row]; }

    std::string keys;
    std::vector<size_t> starts;
    std::vector<KeyedRow> keyed;
    std::vector<const std::string *> texts;
    std::vector<int> rows;
};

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
    // A row without a record sorts as an empty text; noText outlives the call, so that a reference
    // to it can be returned.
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
    // The row number decides after the turn for a descending order, so equal values stay ascending
    // both ways. before(a, a) is false, as std::sort needs.
    return order != 0 ? order < 0 : a < b;
}

std::vector<int> RowSorter::sorted() const
{
    std::vector<int> rows(static_cast<size_t>(model.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return isText() ? sortedTexts(rows) : sortedNumbers(std::move(rows));
}

std::vector<int> RowSorter::merged(const std::vector<int> &order, std::vector<int> more) const
{
    // TextKeys needs its rows ascending. more must not hold rows that order has already: they
    // would stand in the result twice.
    if (!std::is_sorted(more.begin(), more.end()))
        std::sort(more.begin(), more.end());
    return isText() ? mergedTexts(order, std::move(more)) : mergedNumbers(order, std::move(more));
}

std::vector<int> RowSorter::sortedNumbers(std::vector<int> rows) const
{
    // Whole numbers, nearly always all of them, sort by one key each: the value, or its
    // complement for a descending order, and then the row.
    std::vector<std::pair<int64_t, int>> keyed;
    keyed.reserve(rows.size());
    for (int row : rows) {
        const StoredNumber &value = number(row);
        // One value that is not whole ends the attempt; rows is still untouched then and is sorted
        // by before below.
        if (!value.isWhole())
            break;
        // The complement reverses the order without overflow, which negating the lowest int64
        // would cause. Descending, 5 and 7 become -6 and -8, so 7 comes first, and equal values
        // still go by ascending row.
        keyed.emplace_back(descending ? ~value.integer() : value.integer(), row);
    }
    if (keyed.size() == rows.size()) {
        std::sort(keyed.begin(), keyed.end());
        for (size_t i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].second;
        return rows;
    }
    std::sort(rows.begin(), rows.end(), [this](int a, int b) { return before(a, b); });
    return rows;
}

std::vector<int> RowSorter::mergedNumbers(const std::vector<int> &order,
                                          std::vector<int> more) const
{
    more = sortedNumbers(std::move(more));
    std::vector<int> result;
    result.reserve(order.size() + more.size());
    auto next = more.begin();
    for (int row : order) {
        const StoredNumber &value = number(row);
        for (; next != more.end(); ++next) {
            int order = compareNumbers(number(*next), value);
            if (descending)
                order = -order;
            // With values 5, 3, 5 in rows 0 to 2, order 1, 2 and more 0, ascending: row 0 waits at
            // row 1, as 5 > 3, then ties with row 2 and goes ahead of it as the lower row, which
            // gives 1, 0, 2.
            if (order > 0 || (order == 0 && *next > row))
                break;
            result.push_back(*next);
        }
        result.push_back(row);
    }
    // What is left belongs after the last row of order; with an empty order that is all of more.
    result.insert(result.end(), next, more.end());
    return result;
}

std::vector<int> RowSorter::sortedTexts(const std::vector<int> &rows) const
{
    return TextKeys(
               rows, [this](int row) -> const std::string & { return text(row); }, descending)
        .rows;
}

std::vector<int> RowSorter::mergedTexts(const std::vector<int> &order, std::vector<int> more) const
{
    const auto textOf = [this](int row) -> const std::string & { return text(row); };
    const TextKeys added(more, textOf, descending);
    const int sign = descending ? -1 : 1;
    std::vector<int> result;
    result.reserve(order.size() + added.rows.size());
    std::string key;
    const std::string *keyOf = nullptr;
    size_t next = 0;
    for (size_t at = 0; at < order.size(); ++at) {
        // The rows in place are read in their order, far apart in memory: each is asked for
        // a few steps ahead of its turn.
        if (at + prefetchDistance < order.size())
            prefetch(model.record(order[at + prefetchDistance]));
        const int row = order[at];
        const std::string &value = text(row);
        // Equal texts are mostly one shared text, and stand together in the order.
        if (&value != keyOf) {
            key.clear();
            TextOrder::appendKey(value, key);
            keyOf = &value;
        }
        // Both lists are sorted the same way, so next only moves forward and an added row is
        // placed once.
        for (; next < added.rows.size(); ++next) {
            const int other = added.rows[next];
            // string_view compares characters as unsigned, as headOf packs them, so this agrees
            // with the order within added. signOf brings the result to -1, 0 or 1 before it is
            // multiplied by sign.
            int order = signOf(added.key(next).compare(key));
            // Different texts can have equal keys. TextKeys orders those by their bytes, and the
            // merge has to do the same to fit them in; a text shared by both rows needs no
            // comparison.
            if (order == 0)
                order = &added.text(next) == &value ? 0 : signOf(added.text(next).compare(value));
            order *= sign;
            if (order > 0 || (order == 0 && other > row))
                break;
            result.push_back(other);
        }
        result.push_back(row);
    }
    result.insert(result.end(), added.rows.begin() + static_cast<std::ptrdiff_t>(next),
                  added.rows.end());
    return result;
}
