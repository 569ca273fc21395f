#ifndef ROWPRINTS_H
#define ROWPRINTS_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class Statement;
struct ImportedTrain;

// Rows by train_id, each with a 64-bit print of its six stored values (train_id,
// Reporting_Mark, Road_Num, Type, Cost, Notes: each value's type and bytes). Twelve bytes a
// row, where the values themselves may take hundreds: what an undo of an import keeps to
// tell that a row is still as the import left it.
class RowPrints
{
public:
    // A print of values, a value at a time, in the columns' order. A row's print is that of
    // its train_id and then of the print of its other five values, so that the five can be
    // printed before the row has its train_id.
    class Print
    {
    public:
        void null();
        void integer(int64_t value);
        void text(std::string_view bytes);
        // The value of a column of the row a statement stands on, with its own type.
        void column(const Statement &row, int column);
        // The print of further values.
        void prints(uint64_t print);
        uint64_t value() const { return hash; }

    private:
        void mix(uint8_t type, std::string_view bytes);
        void step(uint64_t word);

        uint64_t hash = 0xcbf29ce484222325ULL;
    };

    // The print of the six columns of the row the statement stands on.
    static uint64_t of(const Statement &row);
    // The print of a new row's five values as bound, without its train_id, and that of the
    // whole row.
    static uint64_t ofValues(const ImportedTrain &train);
    static uint64_t ofRow(int64_t id, uint64_t valuesPrint);

    void add(int32_t id, uint64_t print);
    void reserve(size_t rows);
    size_t size() const { return ids.size(); }
    int32_t id(size_t row) const { return ids[row]; }
    uint64_t print(size_t row) const { return prints[row]; }
    const std::vector<int32_t> &allIds() const { return ids; }
    size_t memoryBytes() const
    {
        return ids.capacity() * sizeof(int32_t) + prints.capacity() * sizeof(uint64_t);
    }

private:
    std::vector<int32_t> ids;
    std::vector<uint64_t> prints;
};

#endif // ROWPRINTS_H
