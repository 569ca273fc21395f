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
    // Whole rows are kept as six values each: train_id and the five fields, as
    // "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes" gives them.
    static constexpr int rowColumns = 6;

    // Appends the value of a column of the row the statement stands on.
    void take(const Statement &row, int column);
    // Appends columns first .. first + count - 1.
    void takeRow(const Statement &row, int first, int count);
    size_t size() const { return cells.size(); }
    // The whole rows held.
    size_t rowCount() const { return cells.size() / rowColumns; }
    // The memory the values take.
    size_t memoryBytes() const { return cells.capacity() * sizeof(Cell) + arena.capacity(); }
    // Room for that many values and about that many bytes of their texts, so that gathering
    // a million rows does not copy them all again as it grows.
    void reserve(size_t values, size_t textBytes = 0);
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

    // The values as raw bytes, for a copy that this same program reads back (a file of its
    // own while a step of Undo is kept outside memory); the texts' bytes apart.
    std::string_view valueBytes() const;
    std::string_view textBytes() const { return arena; }
    // Room for the raw bytes of values and texts of those sizes, in place of what it holds,
    // for them to be read into; false when valueBytes cannot be raw values.
    bool makeRoom(size_t valueBytes, size_t textBytes, char **values, char **texts);
    // Every value read so has a type and its bytes inside the texts.
    bool whole() const;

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
