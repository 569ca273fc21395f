#include "celltext.h"

#include "storednumber.h"

#include <algorithm>

QString cellText(std::string_view utf8)
{
    // A character takes at most 4 bytes; a cut inside one loses at most that character, which
    // the limit below drops in any case.
    const size_t bytes = std::min(utf8.size(), size_t(4) * cellTextLimit + 4);
    QString text = QString::fromUtf8(utf8.data(), static_cast<int>(bytes));
    if (bytes < utf8.size() || text.size() > cellTextLimit) {
        int length = std::min(static_cast<int>(text.size()), cellTextLimit);
        // Both halves of a character outside the Basic Multilingual Plane, or neither.
        if (length > 0 && text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(length);
    }
    return text;
}

std::string numberText(const StoredNumber &number)
{
    switch (number.type()) {
    case StoredNumber::Kind::Real:
        return realText(number.realValue());
    case StoredNumber::Kind::Text:
    case StoredNumber::Kind::Blob:
        return std::string(number.bytes());
    case StoredNumber::Kind::Integer:
    case StoredNumber::Kind::Null:
        break;
    }
    return std::to_string(number.integer());
}
