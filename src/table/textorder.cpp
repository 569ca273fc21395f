#include "textorder.h"

#include "textfold.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>

namespace {

// Latin letters carrying no decomposition that a reader still sees as a base letter with a
// mark, or as two letters, once their case is folded.
const char *specialLatin(char32_t code)
{
    switch (code) {
    case 0x00df: // ß
        return "ss";
    case 0x00e6: // æ
        return "ae";
    case 0x0153: // œ
        return "oe";
    case 0x00f8: // ø
        return "o";
    case 0x00f0: // ð
    case 0x0111: // đ
        return "d";
    case 0x0127: // ħ
        return "h";
    case 0x0131: // ı
        return "i";
    case 0x0142: // ł
    case 0x0140: // ŀ
    case 0x019a: // ƚ
        return "l";
    case 0x00fe: // þ
        return "th";
    case 0x0133: // ĳ
        return "ij";
    case 0x0149: // ŉ
        return "n";
    case 0x0180: // ƀ
        return "b";
    default:
        return nullptr;
    }
}

// The base letter of a Latin letter with marks, through Qt's own decomposition tables.
char baseLetter(char32_t code)
{
    for (;;) {
        if (QChar::decompositionTag(code) != QChar::Canonical)
            return 0;
        const QString parts = QChar::decomposition(code);
        if (parts.isEmpty())
            return 0;
        code = parts.at(0).unicode();
        if (code < 0x80) {
            const char letter = static_cast<char>(code | 0x20);
            return letter >= 'a' && letter <= 'z' ? letter : 0;
        }
    }
}

// The Latin blocks with marked letters: Latin-1 Supplement to Latin Extended-B, and Latin
// Extended Additional.
struct LatinTable
{
    static constexpr char32_t firstLow = 0x00c0, lastLow = 0x024f;
    static constexpr char32_t firstHigh = 0x1e00, lastHigh = 0x1eff;
    std::array<const char *, lastLow - firstLow + 1> low {};
    std::array<const char *, lastHigh - firstHigh + 1> high {};
    std::array<char, 2 * 26> letters {};

    LatinTable()
    {
        for (int i = 0; i < 26; ++i)
            letters[2 * i] = static_cast<char>('a' + i);
        for (char32_t code = firstLow; code <= lastLow; ++code)
            low[code - firstLow] = lookUp(code);
        for (char32_t code = firstHigh; code <= lastHigh; ++code)
            high[code - firstHigh] = lookUp(code);
    }

    const char *lookUp(char32_t code) const
    {
        if (const char *special = specialLatin(code))
            return special;
        const char letter = baseLetter(code);
        return letter ? &letters[2 * (letter - 'a')] : nullptr;
    }

    const char *find(char32_t code) const
    {
        if (code >= firstLow && code <= lastLow)
            return low[code - firstLow];
        if (code >= firstHigh && code <= lastHigh)
            return high[code - firstHigh];
        return nullptr;
    }
};

const LatinTable &latin()
{
    static const LatinTable table;
    return table;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isCombiningMark(char32_t code)
{
    return code >= 0x0300 && code <= 0x036f;
}

// A run of digits: '0' (where digits sort among the other characters), the length of its
// value in an order-keeping form, then its digits without leading zeros.
void appendNumber(std::string_view digits, std::string &key)
{
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    const std::string_view value = digits.substr(lead);
    key += '0';
    if (value.size() < 250) {
        key += static_cast<char>(value.size());
    } else {
        const auto length = static_cast<uint32_t>(value.size());
        key += static_cast<char>(250);
        for (int shift = 24; shift >= 0; shift -= 8)
            key += static_cast<char>((length >> shift) & 0xff);
    }
    key.append(value);
}

} // namespace

void TextOrder::appendKey(std::string_view text, std::string &key)
{
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (isDigit(c)) {
            const size_t start = at;
            while (at < text.size() && isDigit(text[at]))
                ++at;
            appendNumber(text.substr(start, at - start), key);
        } else if (static_cast<unsigned char>(c) < 0x80) {
            key += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
            ++at;
        } else {
            const auto folded = static_cast<char32_t>(
                QChar::toCaseFolded(static_cast<uint>(TextFold::decode(text, at))));
            if (isCombiningMark(folded))
                continue;
            if (const char *base = latin().find(folded))
                key += base;
            else
                TextFold::encode(folded, key);
        }
    }
}

std::string TextOrder::key(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + 4);
    appendKey(text, result);
    return result;
}

int TextOrder::compare(std::string_view a, std::string_view b)
{
    if (const int keys = key(a).compare(key(b)))
        return keys;
    return a.compare(b);
}
