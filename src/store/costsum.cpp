/*
 * Adds up costs exactly while they are whole numbers, and as doubles where they are not.
 * CostTerm::of() turns a stored value into a term of one kind or the other, reading texts as
 * numbers first. CostSum keeps the whole terms in a 128-bit two's complement number, split into
 * high and low, and the real ones in realPart with a count, so that terms can also be taken out
 * again.
 */
#include "costsum.h"

#include "storednumber.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A text that is an integer and nothing else (spaces around it aside), as SQLite takes one.
bool wholeOf(std::string_view text, int64_t &value)
{
    size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    size_t end = text.size();
    while (end > at && isSpace(text[end - 1]))
        --end;
    const bool negative = at < end && text[at] == '-';
    if (at < end && (text[at] == '-' || text[at] == '+'))
        ++at;
    // Empty, blank or only a sign: not an integer.
    if (at == end)
        return false;
    uint64_t magnitude = 0;
    // A negative number may reach 2^63, one more than a positive one.
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    for (; at < end; ++at) {
        if (!isDigit(text[at]))
            return false;
        const auto digit = static_cast<uint64_t>(text[at] - '0');
        // Tested before the multiplication, so that magnitude never passes limit:
        // 922337203685477580 may still take a 7, but an 8 only after a minus.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negated as unsigned, since -2^63 has no positive int64_t to negate.
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// The number at the start of a text, as SQLite reads a text that is not wholly a number: the
// longest prefix that is one, or 0.
double prefixOf(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    const size_t start = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    // Counts digits on both sides of the point: "5." and ".5" are numbers, "." and "-" give 0.
    size_t digits = 0;
    for (; at < text.size() && isDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        for (; at < text.size() && isDigit(text[at]); ++at)
            ++digits;
    }
    if (digits == 0)
        return 0;
    // An exponent belongs to the number only with a digit in it: "12e3x" gives 12000, while "12e+"
    // ends after the 12.
    size_t end = at;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        if (at < text.size() && isDigit(text[at])) {
            while (at < text.size() && isDigit(text[at]))
                ++at;
            end = at;
        }
    }
    const QByteArray number(text.data() + start, static_cast<int>(end - start));
    return number.toDouble();
}

} // namespace

// A member aligned to eight bytes would round the size up to 16. So parts holds the bare bytes of
// either kind of value, and memcpy moves them in and out.
static_assert(sizeof(CostTerm) == 10, "the find keeps one for every row");

CostTerm CostTerm::whole(int64_t value)
{
    CostTerm term;
    std::memcpy(term.parts, &value, sizeof value);
    return term;
}

CostTerm CostTerm::real(double value)
{
    CostTerm term;
    std::memcpy(term.parts, &value, sizeof value);
    term.realTerm = true;
    return term;
}

// A real term gives 0 here, not its bits read as an integer; realValue() does the same for a whole
// one.
int64_t CostTerm::wholeValue() const
{
    int64_t value = 0;
    if (!realTerm)
        std::memcpy(&value, parts, sizeof value);
    return value;
}

double CostTerm::realValue() const
{
    double value = 0;
    if (realTerm)
        std::memcpy(&value, parts, sizeof value);
    return value;
}

// A text or blob is whole only if all of it is an integer that fits 64 bits: "12" stays exact,
// "12.5" and "12 cars" become the reals 12.5 and 12. Null gives the default term.
CostTerm CostTerm::of(const StoredNumber &cost)
{
    switch (cost.type()) {
    case StoredNumber::Kind::Integer:
        return whole(cost.integer());
    case StoredNumber::Kind::Real:
        return real(cost.realValue());
    case StoredNumber::Kind::Text:
    case StoredNumber::Kind::Blob: {
        int64_t value = 0;
        if (wholeOf(cost.bytes(), value))
            return whole(value);
        return real(prefixOf(cost.bytes()));
    }
    case StoredNumber::Kind::Null:
        break;
    }
    return {};
}

// The high half repeats the sign: -1 is stored as low with all bits set and high -1.
CostSum::CostSum(int64_t whole) : low(static_cast<uint64_t>(whole)), high(whole < 0 ? -1 : 0) { }

CostSum CostSum::real(double value)
{
    CostSum sum;
    sum.realPart = value;
    sum.realOnly = true;
    return sum;
}

void CostSum::add(const CostTerm &term)
{
    if (term.isReal()) {
        realPart += term.realValue();
        ++reals;
        return;
    }
    const int64_t whole = term.wholeValue();
    const auto bits = static_cast<uint64_t>(whole);
    const uint64_t before = low;
    low += bits;
    // The term is sign-extended, and a carry shows in low having wrapped below its old value.
    // Adding -1 to 5 leaves 4 in low, and the carry cancels the -1 in high.
    high += (whole < 0 ? -1 : 0) + (low < before ? 1 : 0);
}

// Takes only terms that were added before: reals has to reach 0 together with the last real one.
void CostSum::subtract(const CostTerm &term)
{
    if (term.isReal()) {
        realPart -= term.realValue();
        // What the real terms left behind is rounding: exact again without them.
        if (--reals == 0)
            realPart = 0;
        return;
    }
    const int64_t whole = term.wholeValue();
    const auto bits = static_cast<uint64_t>(whole);
    const uint64_t before = low;
    low -= bits;
    // Mirrors add() with a borrow: taking 1 from 0 sets all bits of low and makes high -1.
    high -= (whole < 0 ? -1 : 0) + (before < bits ? 1 : 0);
}

bool CostSum::fitsInt64() const
{
    // The sum fits when high merely repeats the top bit of low.
    const uint64_t top = uint64_t(1) << 63;
    return !isReal() && ((high == 0 && low < top) || (high == -1 && low >= top));
}

double CostSum::value() const
{
    return std::ldexp(static_cast<double>(high), 64) + static_cast<double>(low) + realPart;
}

std::string CostSum::text() const
{
    if (isReal()) {
        std::string text = realText(value());
        // A trailing ".0" is cut, so that a real 12 reads like a whole one.
        if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
            text.resize(text.size() - 2);
        return text;
    }
    if (fitsInt64())
        return std::to_string(whole());
    // Wider than 64 bits: the magnitude's digits, four 32-bit limbs divided by ten at a time.
    const bool negative = high < 0;
    uint64_t lo = low;
    auto hi = static_cast<uint64_t>(high);
    // Two's complement negation over both halves: the one added to lo carries into hi only when lo
    // becomes 0.
    if (negative) {
        lo = ~lo + 1;
        hi = ~hi + (lo == 0 ? 1 : 0);
    }
    uint32_t limbs[4] = {static_cast<uint32_t>(hi >> 32), static_cast<uint32_t>(hi),
                         static_cast<uint32_t>(lo >> 32), static_cast<uint32_t>(lo)};
    std::string digits;
    // Long division from the top limb down, each remainder carried into the next limb. The last
    // remainder is the lowest digit, so the digits come out backwards, and the minus is appended
    // last for the reversal to put it first.
    while (limbs[0] || limbs[1] || limbs[2] || limbs[3]) {
        uint64_t rest = 0;
        for (uint32_t &limb : limbs) {
            const uint64_t part = (rest << 32) | limb;
            limb = static_cast<uint32_t>(part / 10);
            rest = part % 10;
        }
        digits += static_cast<char>('0' + rest);
    }
    if (negative)
        digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

bool operator==(const CostSum &a, const CostSum &b)
{
    // A real sum never equals a whole one, even where both amount to 12.
    if (a.isReal() || b.isReal())
        return a.isReal() == b.isReal() && a.value() == b.value();
    return a.low == b.low && a.high == b.high;
}
