#include "rowprints.h"

#include "statement.h"

#include <sqlite3.h>

#include <cstring>

void RowPrints::Print::mix(uint8_t type, std::string_view bytes)
{
    // The type, the length and the bytes, eight at a time, each step a multiply that spreads
    // every bit: no two values run together, and a note of megabytes is quick.
    constexpr uint64_t odd = 0x9E3779B97F4A7C15ULL;
    auto step = [this](uint64_t word) {
        hash = (hash ^ word) * odd;
        hash ^= hash >> 32;
    };
    step(type);
    step(bytes.size());
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        step(word);
    }
    uint64_t last = 0;
    if (at < bytes.size())
        std::memcpy(&last, bytes.data() + at, bytes.size() - at);
    step(last);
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
    Print print;
    for (int column = 0; column < 6; ++column)
        print.column(row, column);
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
