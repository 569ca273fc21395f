#include "csvblock.h"

#include "bytewords.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define CSVBLOCK_SSE2 1
#endif

namespace {

// A spreadsheet would take a text that begins with it for a formula.
bool startsFormula(char c)
{
    switch (c) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool isMark(char c)
{
    return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// Candidates for a comma, a quote or a line break among eight bytes; none is missed.
bool marksIn(uint64_t word)
{
    return (ByteWords::bytesOf(word, ',') | ByteWords::bytesOf(word, '"')
            | ByteWords::bytesOf(word, '\r') | ByteWords::bytesOf(word, '\n'))
        != 0;
}

#ifdef CSVBLOCK_SSE2
// Sixteen bytes copied, and whether any of them is a comma, a quote or a line break.
bool copyMarked16(char *out, const char *text)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
    const __m128i quotes = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    const __m128i marks = _mm_or_si128(quotes, breaks);
    return _mm_movemask_epi8(marks) != 0;
}
#endif

bool copyMarked8(char *out, const char *text)
{
    const uint64_t word = ByteWords::load(text);
    std::memcpy(out, &word, sizeof word);
    return marksIn(word);
}

// Copies the text to out, in one pass with the look for what needs quotes: false, with out
// written over, where it holds a comma, a quote or a line break.
bool copyPlain(char *out, const char *text, size_t size)
{
    size_t at = 0;
#ifdef CSVBLOCK_SSE2
    if (size >= 16) {
        for (; at + 16 <= size; at += 16)
            if (copyMarked16(out + at, text + at))
                return false;
        // The last sixteen bytes again, some of them seen already.
        return at == size || !copyMarked16(out + size - 16, text + size - 16);
    }
#endif
    if (size >= ByteWords::size) {
        for (; at + ByteWords::size <= size; at += ByteWords::size)
            if (copyMarked8(out + at, text + at))
                return false;
        return at == size
            || !copyMarked8(out + size - ByteWords::size, text + size - ByteWords::size);
    }
    for (; at < size; ++at) {
        out[at] = text[at];
        if (isMark(text[at]))
            return false;
    }
    return true;
}

} // namespace

CsvBlock::CsvBlock(size_t capacity)
    : bytes(capacity ? new char[capacity] : nullptr), capacity(capacity)
{
}

void CsvBlock::grow(size_t wanted)
{
    const size_t grown = std::max({capacity * 2, used + wanted, size_t(4096)});
    std::unique_ptr<char[]> larger(new char[grown]);
    if (used > 0)
        std::memcpy(larger.get(), bytes.get(), used);
    bytes = std::move(larger);
    capacity = grown;
}

void CsvBlock::append(std::string_view raw)
{
    if (raw.empty())
        return;
    std::memcpy(room(raw.size()), raw.data(), raw.size());
    used += raw.size();
}

void CsvBlock::appendNumber(int64_t number)
{
    // Twenty characters: the longest, INT64_MIN.
    char *out = room(20);
    used = static_cast<size_t>(std::to_chars(out, out + 20, number).ptr - bytes.get());
}

void CsvBlock::appendText(std::string_view text)
{
    // Most texts begin with neither a quote nor a formula's sign: told by their first byte.
    const bool guard = !text.empty()
        && (text.front() == '\'' ? needsFormulaGuard(text) : startsFormula(text.front()));
    // An empty text in quotes, where NULL is nothing at all.
    if (!text.empty()) {
        char *out = room(text.size() + 1);
        if (copyPlain(out + guard, text.data(), text.size())) {
            if (guard)
                *out = '\'';
            used += guard + text.size();
            return;
        }
    }
    appendQuoted(text, guard);
}

void CsvBlock::appendQuoted(std::string_view text, bool guard)
{
    const size_t quotes = static_cast<size_t>(std::count(text.begin(), text.end(), '"'));
    char *out = room(text.size() + quotes + 3);
    *out++ = '"';
    if (guard)
        *out++ = '\'';
    size_t from = 0;
    for (size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', from)) {
        std::memcpy(out, text.data() + from, at + 1 - from);
        out += at + 1 - from;
        *out++ = '"';
        from = at + 1;
    }
    if (from < text.size()) {
        std::memcpy(out, text.data() + from, text.size() - from);
        out += text.size() - from;
    }
    *out++ = '"';
    used = static_cast<size_t>(out - bytes.get());
}

bool CsvBlock::needsFormulaGuard(std::string_view text)
{
    const size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos && startsFormula(text[first]);
}
