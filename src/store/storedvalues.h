#ifndef STOREDVALUES_H
#define STOREDVALUES_H

#include "storednumber.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Statement;

// Values exactly as the file stored them, whatever a record makes of them: NULL, an integer
// of any size, a real number, a text or a blob, each with its type, so that they can be
// written back as they were and told apart from anything else. Kept flat (16 bytes a value
// and the bytes of the texts), since a Delete may keep a million rows of them.
class StoredValues
{
public:
    // Appends the value of a column of the row the statement stands on.
    void take(const Statement &row, int column);
    // Appends columns first .. first + count - 1.
    void takeRow(const Statement &row, int first, int count);
    size_t size() const { return cells.size(); }
    // The memory the values take.
    size_t memoryBytes() const { return cells.capacity() * sizeof(Cell) + arena.capacity(); }
    void reserve(size_t values);
    // Values as a statement bound them, for rows whose columns keep what is bound.
    void appendNull();
    void appendInteger(int64_t value);
    void appendText(std::string_view text);

    // Binds value number value as parameter index, with its own type.
    void bind(Statement &statement, int index, size_t value) const;
    // The column holds value number value: the same type and the same bytes.
    bool sameAs(size_t value, const Statement &row, int column) const;
    bool sameAs(size_t value, const StoredValues &other, size_t otherValue) const;

    // SQLite's type code of the value (SQLITE_INTEGER .. SQLITE_NULL).
    int type(size_t value) const { return cells[value].type; }
    int64_t integer(size_t value) const;
    // A text's or a blob's bytes; empty for the other types.
    std::string_view bytes(size_t value) const;
    // The value as a record's number holds it.
    StoredNumber number(size_t value) const;

private:
    struct Cell
    {
        // An integer, a real's bits, or where a text's bytes begin.
        int64_t number;
        uint32_t length;
        uint8_t type;
    };

    std::string_view bytesOf(const Cell &cell) const;

    std::vector<Cell> cells;
    std::string arena;
};

#endif // STOREDVALUES_H
