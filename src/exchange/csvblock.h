#ifndef CSVBLOCK_H
#define CSVBLOCK_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// CSV bytes built in one block of memory, each field encoded straight into it: no string of
// its own per field or row, no zeroing of room that is written over at once.
class CsvBlock
{
public:
    explicit CsvBlock(size_t capacity = 0);

    const char *data() const { return bytes.get(); }
    size_t size() const { return used; }
    std::string_view view() const { return std::string_view(bytes.get(), used); }
    void clear() { used = 0; }

    void append(char c)
    {
        *room(1) = c;
        ++used;
    }
    void append(std::string_view raw);
    // A text as the field stands in the file: guarded against a spreadsheet's formulas and
    // quoted where needed.
    void appendText(std::string_view text);
    // A whole number as stored, never guarded.
    void appendNumber(int64_t number);

    // A spreadsheet would run the text: it begins with =, +, -, @, a tab or a carriage
    // return, after any quotes a guard of its own would have added.
    static bool needsFormulaGuard(std::string_view text);

private:
    // At least that many bytes free at the end, the block grown where it has not.
    char *room(size_t wanted)
    {
        if (capacity - used < wanted)
            grow(wanted);
        return bytes.get() + used;
    }
    void grow(size_t wanted);
    void appendQuoted(std::string_view text, bool guard);

    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t used = 0;
};

#endif // CSVBLOCK_H
