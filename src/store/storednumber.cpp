/*
 * Keeps one database value in ten bytes: eight bytes of payload and a kind that says how to read
 * them. An integer or a real lies in the payload itself; a text or a blob lies in a heap buffer
 * whose address is the payload, so each copy has a buffer of its own. column takes a value from a
 * statement's row and bind hands it to a statement with the same type. The payload is reached
 * through memcpy, because its 16-bit parts are not aligned for a 64-bit number or a pointer.
 */
#include "storednumber.h"

#include "statement.h"

#include <sqlite3.h>

#include <QString>

#include <cstring>
#include <utility>

// Four 16-bit parts and the one-byte kind make 9 bytes, which the alignment of 2 rounds up to 10.
// Two of these and a 4-byte id give the 24.
static_assert(sizeof(StoredNumber) == 10, "two numbers and an id fill 24 bytes of a record");

StoredNumber::StoredNumber(int64_t value) noexcept : kind(Kind::Integer)
{
    setBits(static_cast<uint64_t>(value));
}

StoredNumber StoredNumber::real(double value) noexcept
{
    StoredNumber number;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    number.setBits(bits);
    number.kind = Kind::Real;
    return number;
}

uint64_t StoredNumber::bits() const
{
    uint64_t bits = 0;
    std::memcpy(&bits, parts, sizeof bits);
    return bits;
}

void StoredNumber::setBits(uint64_t bits)
{
    std::memcpy(parts, &bits, sizeof bits);
}

// Only a text's or a blob's payload is an address, so hasBytes() must hold before the result is
// used.
char *StoredNumber::buffer() const
{
    char *buffer = nullptr;
    std::memcpy(&buffer, parts, sizeof buffer);
    return buffer;
}

int64_t StoredNumber::integer() const
{
    return kind == Kind::Integer ? static_cast<int64_t>(bits()) : 0;
}

double StoredNumber::realValue() const
{
    if (kind != Kind::Real)
        return 0;
    const uint64_t stored = bits();
    double value = 0;
    std::memcpy(&value, &stored, sizeof value);
    return value;
}

StoredNumber StoredNumber::withBytes(Kind kind, std::string_view bytes)
{
    const auto length = static_cast<uint32_t>(bytes.size());
    // The buffer holds the length, the bytes and a closing zero that the length does not count:
    // "abc" takes 4 + 3 + 1 = 8 bytes. Because the length is kept, a blob with zeros inside comes
    // back whole.
    char *buffer = new char[sizeof length + bytes.size() + 1];
    std::memcpy(buffer, &length, sizeof length);
    // SQLite gives no pointer at all for an empty text or blob.
    if (!bytes.empty())
        std::memcpy(buffer + sizeof length, bytes.data(), bytes.size());
    buffer[sizeof length + bytes.size()] = 0;
    StoredNumber number;
    std::memcpy(number.parts, &buffer, sizeof buffer);
    number.kind = kind;
    return number;
}

StoredNumber StoredNumber::text(std::string_view bytes)
{
    return withBytes(Kind::Text, bytes);
}

StoredNumber StoredNumber::blob(std::string_view bytes)
{
    return withBytes(Kind::Blob, bytes);
}

StoredNumber StoredNumber::column(const Statement &row, int column)
{
    switch (row.columnType(column)) {
    case SQLITE_INTEGER:
        return StoredNumber(row.columnInt64(column));
    case SQLITE_FLOAT:
        return real(row.columnDouble(column));
    case SQLITE_TEXT:
        return text(row.columnTextView(column));
    case SQLITE_BLOB:
        return blob(row.columnBlobView(column));
    default:
        return StoredNumber();
    }
}

// The members start as Null, so the assignment swaps a valid empty value into the temporary, which
// then has nothing to free.
StoredNumber::StoredNumber(const StoredNumber &other)
{
    if (other.hasBytes()) {
        *this = withBytes(other.kind, other.bytes());
    } else {
        std::memcpy(parts, other.parts, sizeof parts);
        kind = other.kind;
    }
}

// The source becomes Null so that its destructor does not free the buffer that now belongs here.
StoredNumber::StoredNumber(StoredNumber &&other) noexcept : kind(other.kind)
{
    std::memcpy(parts, other.parts, sizeof parts);
    other.kind = Kind::Null;
    other.setBits(0);
}

// The parameter is already a copy or a moved value, so the swap cannot fail. It carries the old
// buffer away and frees it on return, which also makes self-assignment work.
StoredNumber &StoredNumber::operator=(StoredNumber other) noexcept
{
    std::swap(parts, other.parts);
    std::swap(kind, other.kind);
    return *this;
}

StoredNumber::~StoredNumber()
{
    if (hasBytes())
        delete[] buffer();
}

std::string_view StoredNumber::bytes() const
{
    if (!hasBytes())
        return std::string_view();
    const char *stored = buffer();
    uint32_t length = 0;
    std::memcpy(&length, stored, sizeof length);
    return std::string_view(stored + sizeof length, length);
}

void StoredNumber::bind(Statement &statement, int index) const
{
    switch (kind) {
    case Kind::Integer:
        statement.bindInt64(index, integer());
        break;
    case Kind::Real:
        statement.bindDouble(index, realValue());
        break;
    case Kind::Text:
        statement.bindStaticText(index, bytes());
        break;
    case Kind::Blob:
        statement.bindBlob(index, bytes());
        break;
    case Kind::Null:
        statement.bindNull(index);
        break;
    }
}

// Integer 1 and real 1.0 differ by kind, and 0.0 and -0.0 differ by bits. Texts and blobs are
// compared by content, since equal ones lie at different addresses.
bool operator==(const StoredNumber &a, const StoredNumber &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case StoredNumber::Kind::Integer:
    case StoredNumber::Kind::Real:
        return a.bits() == b.bits();
    case StoredNumber::Kind::Text:
    case StoredNumber::Kind::Blob:
        return a.bytes() == b.bytes();
    case StoredNumber::Kind::Null:
        break;
    }
    return true;
}

std::string realText(double value)
{
    // Qt's digits are the same in every locale.
    QString text = QString::number(value, 'g', 15);
    // For 0.1 + 0.2, 15 digits give 0.3, which reads back as another number, so 17 digits give
    // 0.30000000000000004.
    if (text.toDouble() != value)
        text = QString::number(value, 'g', 17);
    // 5 becomes 5.0, while 1e+20 stays as it is; the test for n leaves inf and nan alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')))
        text += QLatin1String(".0");
    return text.toStdString();
}
