#include "storednumber.h"

#include "statement.h"

#include <sqlite3.h>

#include <QString>

#include <cstring>
#include <utility>

StoredNumber StoredNumber::real(double value) noexcept
{
    StoredNumber number;
    number.fraction = value;
    number.kind = Kind::Real;
    return number;
}

StoredNumber StoredNumber::withBytes(Kind kind, std::string_view bytes)
{
    StoredNumber number;
    number.chars = new char[bytes.size() + 1];
    std::memcpy(number.chars, bytes.data(), bytes.size());
    number.chars[bytes.size()] = 0;
    number.length = static_cast<uint32_t>(bytes.size());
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

StoredNumber::StoredNumber(const StoredNumber &other) : whole(other.whole)
{
    if (other.kind == Kind::Text || other.kind == Kind::Blob)
        *this = withBytes(other.kind, other.bytes());
    else
        kind = other.kind;
}

StoredNumber::StoredNumber(StoredNumber &&other) noexcept : whole(other.whole)
{
    length = other.length;
    kind = other.kind;
    other.kind = Kind::Null;
    other.length = 0;
    other.whole = 0;
}

StoredNumber &StoredNumber::operator=(StoredNumber other) noexcept
{
    swap(other);
    return *this;
}

StoredNumber::~StoredNumber()
{
    if (kind == Kind::Text || kind == Kind::Blob)
        delete[] chars;
}

void StoredNumber::swap(StoredNumber &other) noexcept
{
    std::swap(whole, other.whole);
    std::swap(length, other.length);
    std::swap(kind, other.kind);
}

std::string_view StoredNumber::bytes() const
{
    return kind == Kind::Text || kind == Kind::Blob ? std::string_view(chars, length)
                                                    : std::string_view();
}

void StoredNumber::bind(Statement &statement, int index) const
{
    switch (kind) {
    case Kind::Integer:
        statement.bindInt64(index, whole);
        break;
    case Kind::Real:
        statement.bindDouble(index, fraction);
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

bool operator==(const StoredNumber &a, const StoredNumber &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case StoredNumber::Kind::Integer:
    case StoredNumber::Kind::Real:
        return a.whole == b.whole;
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
    if (text.toDouble() != value)
        text = QString::number(value, 'g', 17);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')))
        text += QLatin1String(".0");
    return text.toStdString();
}
