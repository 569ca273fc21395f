#ifndef STOREDNUMBER_H
#define STOREDNUMBER_H

#include <cstdint>
#include <string>
#include <string_view>

class Statement;

// A Road Number or a Cost exactly as the file stores it: NULL, a 64-bit integer, a real, or
// (stored by another tool) a text or a blob. Held so that showing it, sorting by it and
// writing its row back never change it. Sixteen bytes, as a record holds two of them.
class StoredNumber
{
public:
    enum class Kind : uint8_t { Null, Integer, Real, Text, Blob };

    StoredNumber() noexcept : whole(0) { }
    // An integer, the kind that the program itself writes.
    StoredNumber(int64_t value) noexcept : whole(value), kind(Kind::Integer) { }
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
    int64_t integer() const { return kind == Kind::Integer ? whole : 0; }
    // The real; 0 for the other kinds.
    double realValue() const { return kind == Kind::Real ? fraction : 0; }
    // A text's or a blob's bytes; empty for the other kinds.
    std::string_view bytes() const;

    // Binds it with its own type as parameter index.
    void bind(Statement &statement, int index) const;

    // The same type and the same value (a real by its bits).
    friend bool operator==(const StoredNumber &a, const StoredNumber &b);
    friend bool operator!=(const StoredNumber &a, const StoredNumber &b) { return !(a == b); }

private:
    static StoredNumber withBytes(Kind kind, std::string_view bytes);
    void swap(StoredNumber &other) noexcept;

    union
    {
        int64_t whole;
        double fraction;
        char *chars;
    };
    uint32_t length = 0;
    Kind kind = Kind::Null;
};

// A real as SQLite shows it: 15 significant digits (17 where 15 would read back as another
// number), with ".0" where it would otherwise look like an integer.
std::string realText(double value);

#endif // STOREDNUMBER_H
