#ifndef STOREDNUMBER_H
#define STOREDNUMBER_H

#include <cstdint>
#include <string>
#include <string_view>

class Statement;

// A Road Number or a Cost exactly as the file stores it: NULL, a 64-bit integer, a real, or
// (stored by another tool) a text or a blob. Held so that showing it, sorting by it and
// writing its row back never change it. Ten bytes, aligned to two, so that a record holds two
// of them beside its id with no padding.
class StoredNumber
{
public:
    enum class Kind : uint8_t { Null, Integer, Real, Text, Blob };

    StoredNumber() noexcept = default;
    // An integer, the kind that the program itself writes.
    StoredNumber(int64_t value) noexcept;
    static StoredNumber real(double value) noexcept;
    static StoredNumber text(std::string_view bytes);
    static StoredNumber blob(std::string_view bytes);
    // The column of the row the statement stands on.
    static StoredNumber column(const Statement &row, int column);

    StoredNumber(const StoredNumber &other);
    StoredNumber(StoredNumber &&other) noexcept;
    StoredNumber &operator=(StoredNumber other) noexcept;
    ~StoredNumber();

    Kind type() const { return kind; }
    bool isNull() const { return kind == Kind::Null; }
    // NULL and an integer, which sort, find and add up as whole numbers (NULL as 0).
    bool isWhole() const { return kind == Kind::Null || kind == Kind::Integer; }
    // The integer; 0 for NULL and for the other kinds.
    int64_t integer() const;
    // The real; 0 for the other kinds.
    double realValue() const;
    // A text's or a blob's bytes; empty for the other kinds.
    std::string_view bytes() const;

    // Binds it with its own type as parameter index.
    void bind(Statement &statement, int index) const;

    // The same type and the same value (a real by its bits).
    friend bool operator==(const StoredNumber &a, const StoredNumber &b);
    friend bool operator!=(const StoredNumber &a, const StoredNumber &b) { return !(a == b); }

private:
    static StoredNumber withBytes(Kind kind, std::string_view bytes);
    bool hasBytes() const { return kind == Kind::Text || kind == Kind::Blob; }
    uint64_t bits() const;
    void setBits(uint64_t bits);
    // A text's or a blob's length and then its bytes, on the heap.
    char *buffer() const;

    // The integer, the real's bits or the pointer to the buffer, in 16-bit parts.
    uint16_t parts[4] = {};
    Kind kind = Kind::Null;
};

// A real as SQLite shows it: 15 significant digits (17 where 15 would read back as another
// number), with ".0" where it would otherwise look like an integer.
std::string realText(double value);

#endif // STOREDNUMBER_H
