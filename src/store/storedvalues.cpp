/*
 * Gathers values in two growing stores: a list of fixed-size cells, and one string, the arena,
 * with the bytes of texts and blobs end to end. A cell holds an integer, a real's bits, or the
 * offset and length of its bytes in the arena. Values are added at the end and then bound,
 * compared or converted by their position, which is not checked against the size.
 */
#include "storedvalues.h"

#include "statement.h"

#include <sqlite3.h>

#include <cstring>

namespace {

// Copies the bit pattern instead of converting: a cast would turn 2.5 into 2, and realOf could not
// bring it back.
int64_t bitsOf(double real)
{
    int64_t bits = 0;
    std::memcpy(&bits, &real, sizeof bits);
    return bits;
}

double realOf(int64_t bits)
{
    double real = 0;
    std::memcpy(&real, &bits, sizeof real);
    return real;
}

} // namespace

void StoredValues::take(const Statement &row, int column)
{
    Cell cell {0, 0, static_cast<uint8_t>(row.columnType(column))};
    switch (cell.type) {
    case SQLITE_INTEGER:
        cell.number = row.columnInt64(column);
        break;
    case SQLITE_FLOAT:
        cell.number = bitsOf(row.columnDouble(column));
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const std::string_view data
            = cell.type == SQLITE_TEXT ? row.columnTextView(column) : row.columnBlobView(column);
        // The offset has to be read before the append. With "abc" in the arena, a text "de" gets
        // offset 3 and length 2, and the arena becomes "abcde".
        cell.number = static_cast<int64_t>(arena.size());
        cell.length = static_cast<uint32_t>(data.size());
        arena.append(data);
        break;
    }
    default:
        cell.type = SQLITE_NULL;
        break;
    }
    cells.push_back(cell);
}

// When only whole rows of six are taken, column 2 of row 3 is value 3 * 6 + 2 = 20.
void StoredValues::takeRow(const Statement &row, int first, int count)
{
    for (int column = first; column < first + count; ++column)
        take(row, column);
}

void StoredValues::reserve(size_t values)
{
    cells.reserve(values);
}

void StoredValues::appendNull()
{
    cells.push_back({0, 0, SQLITE_NULL});
}

void StoredValues::appendInteger(int64_t value)
{
    cells.push_back({value, 0, SQLITE_INTEGER});
}

void StoredValues::appendText(std::string_view text)
{
    // As in take, the cell is made first, while the arena's size is still where this text will
    // begin.
    cells.push_back(
        {static_cast<int64_t>(arena.size()), static_cast<uint32_t>(text.size()), SQLITE_TEXT});
    arena.append(text);
}

void StoredValues::bind(Statement &statement, int index, size_t value) const
{
    const Cell &cell = cells[value];
    switch (cell.type) {
    case SQLITE_INTEGER:
        statement.bindInt64(index, cell.number);
        break;
    case SQLITE_FLOAT:
        statement.bindDouble(index, realOf(cell.number));
        break;
    case SQLITE_TEXT:
        statement.bindStaticText(index, bytesOf(cell));
        break;
    case SQLITE_BLOB:
        statement.bindBlob(index, bytesOf(cell));
        break;
    default:
        statement.bindNull(index);
        break;
    }
}

// The type is compared first, so integer 1 does not match real 1.0, and the column is then read
// only as the type it has.
bool StoredValues::sameAs(size_t value, const Statement &row, int column) const
{
    const Cell &cell = cells[value];
    if (row.columnType(column) != cell.type)
        return false;
    switch (cell.type) {
    case SQLITE_INTEGER:
        return row.columnInt64(column) == cell.number;
    case SQLITE_FLOAT:
        return bitsOf(row.columnDouble(column)) == cell.number;
    case SQLITE_TEXT:
        return row.columnTextView(column) == bytesOf(cell);
    case SQLITE_BLOB:
        return row.columnBlobView(column) == bytesOf(cell);
    default:
        return true;
    }
}

// Equal texts may begin at different offsets in the two arenas, so their bytes are compared, each
// cell's taken from its own holder. Integers and reals both compare by the number field.
bool StoredValues::sameAs(size_t value, const StoredValues &other, size_t otherValue) const
{
    const Cell &mine = cells[value];
    const Cell &theirs = other.cells[otherValue];
    if (mine.type != theirs.type)
        return false;
    if (mine.type == SQLITE_TEXT || mine.type == SQLITE_BLOB)
        return bytesOf(mine) == other.bytesOf(theirs);
    return mine.type == SQLITE_NULL || mine.number == theirs.number;
}

// A result of 0 may be a stored 0 or a value of another type; type tells them apart.
int64_t StoredValues::integer(size_t value) const
{
    const Cell &cell = cells[value];
    return cell.type == SQLITE_INTEGER ? cell.number : 0;
}

// Offsets stay right when the arena moves as it grows, but a view does not: it must be used before
// the next text or blob is added.
std::string_view StoredValues::bytesOf(const Cell &cell) const
{
    return std::string_view(arena).substr(static_cast<size_t>(cell.number), cell.length);
}

std::string_view StoredValues::bytes(size_t value) const
{
    const Cell &cell = cells[value];
    return cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB ? bytesOf(cell)
                                                                : std::string_view();
}

// A text or a blob is copied into the result, which therefore stays valid after these values
// change or go.
StoredNumber StoredValues::number(size_t value) const
{
    const Cell &cell = cells[value];
    switch (cell.type) {
    case SQLITE_INTEGER:
        return StoredNumber(cell.number);
    case SQLITE_FLOAT:
        return StoredNumber::real(realOf(cell.number));
    case SQLITE_TEXT:
        return StoredNumber::text(bytesOf(cell));
    case SQLITE_BLOB:
        return StoredNumber::blob(bytesOf(cell));
    default:
        return StoredNumber();
    }
}
