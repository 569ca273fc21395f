#include "rowprints.h"

#include "statement.h"

#include <sqlite3.h>

#include <cstring>

void RowPrints::Print::mix(uint8_t type, std::string_view bytes)
{
    // FNV-1a over the type, the length and the bytes, so that no two values run together.
    constexpr uint64_t prime = 0x100000001b3ULL;
    hash = (hash ^ type) * prime;
    uint64_t length = bytes.size();
    for (int i = 0; i < 8; ++i, length >>= 8)
        hash = (hash ^ (length & 0xff)) * prime;
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * prime;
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
