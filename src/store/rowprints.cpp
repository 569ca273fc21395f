#include "rowprints.h"

#include "importedtrain.h"
#include "statement.h"

#include <sqlite3.h>

#include <cstring>

void RowPrints::Print::mix(uint8_t type, std::string_view bytes)
{
    // The type with the length, then the bytes, eight at a time, each step a multiply that
    // spreads every bit: no two values run together, and a note of megabytes is quick.
    step(type | (static_cast<uint64_t>(bytes.size()) << 8));
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        step(word);
    }
    if (at < bytes.size()) {
        uint64_t last = 0;
        std::memcpy(&last, bytes.data() + at, bytes.size() - at);
        step(last);
    }
}

void RowPrints::Print::step(uint64_t word)
{
    constexpr uint64_t odd = 0x9E3779B97F4A7C15ULL;
    hash = (hash ^ word) * odd;
    hash ^= hash >> 32;
}

void RowPrints::Print::prints(uint64_t print)
{
    step(print);
}

void RowPrints::Print::null()
{
    mix(SQLITE_NULL, {});
}

void RowPrints::Print::integer(int64_t value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    mix(SQLITE_INTEGER, std::string_view(bytes, sizeof bytes));
}

void RowPrints::Print::text(std::string_view bytes)
{
    mix(SQLITE_TEXT, bytes);
}

void RowPrints::Print::column(const Statement &row, int column)
{
    switch (row.columnType(column)) {
    case SQLITE_INTEGER:
        integer(row.columnInt64(column));
        break;
    case SQLITE_FLOAT: {
        const double value = row.columnDouble(column);
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        mix(SQLITE_FLOAT, std::string_view(bytes, sizeof bytes));
        break;
    }
    case SQLITE_TEXT:
        text(row.columnTextView(column));
        break;
    case SQLITE_BLOB:
        mix(SQLITE_BLOB, row.columnBlobView(column));
        break;
    default:
        null();
        break;
    }
}

uint64_t RowPrints::of(const Statement &row)
{
    Print values;
    for (int column = 1; column < 6; ++column)
        values.column(row, column);
    Print print;
    print.column(row, 0);
    print.prints(values.value());
    return print.value();
}

uint64_t RowPrints::ofValues(const ImportedTrain &train)
{
    // As bound: Trains' own column types keep such values as they are, and any other
    // conversion only makes the undo refuse, as for a row changed since.
    Print print;
    auto text = [&print](const std::optional<std::string> &value) {
        value ? print.text(*value) : print.null();
    };
    auto number = [&print](const auto &value) {
        value ? print.integer(static_cast<int64_t>(*value)) : print.null();
    };
    text(train.reportingMark);
    number(train.roadNumber);
    text(train.type);
    number(train.cost);
    text(train.notes);
    return print.value();
}

uint64_t RowPrints::ofRow(int64_t id, uint64_t valuesPrint)
{
    Print print;
    print.integer(id);
    print.prints(valuesPrint);
    return print.value();
}

void RowPrints::add(int32_t id, uint64_t print)
{
    ids.push_back(id);
    prints.push_back(print);
}

void RowPrints::reserve(size_t rows)
{
    ids.reserve(rows);
    prints.reserve(rows);
}
