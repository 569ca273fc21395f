#include "utf8scanner.h"

#include "bytewords.h"

#include <algorithm>

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length that a lead byte announces; 0 for a byte that leads nothing.
int announced(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// The length of the UTF-8 sequence of more than one byte at p, or 0 where none is.
int multiByteSequence(const unsigned char *p, const unsigned char *end)
{
    const int length = announced(*p);
    if (length == 0 || end - p < length)
        return 0;
    // The smallest code point of each length: shorter forms are refused.
    const char32_t low = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    char32_t code = *p & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

int Utf8Scanner::lineEnds(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    // One pass without branches, which the compiler does many bytes a step: an LF, or a CR
    // that no LF follows.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t last = bytes.size() - 1;
    unsigned ends = 0;
    for (size_t at = 0; at < last; ++at)
        ends += static_cast<unsigned>(p[at] == '\n')
            + static_cast<unsigned>((p[at] == '\r') & (p[at + 1] != '\n'));
    ends += static_cast<unsigned>(p[last] == '\n' || p[last] == '\r');
    return static_cast<int>(ends);
}

size_t Utf8Scanner::feed(std::string_view bytes, bool last)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = begin + bytes.size();
    const unsigned char *p = begin;
    // Stops at the first invalid byte once a sequence of several bytes is seen, so that a
    // UTF-8 file with a stray byte is told from a Windows-1252 one.
    while (p < end && !settled()) {
        if (*p < 0x80) {
            // Most of a catalogue, eight bytes a step.
            p += ByteWords::asciiPrefix(
                std::string_view(reinterpret_cast<const char *>(p), static_cast<size_t>(end - p)));
            continue;
        }
        const int wanted = announced(*p);
        if (!last && wanted > end - p)
            break;
        if (const int length = multiByteSequence(p, end)) {
            multiByte = true;
            p += length;
            continue;
        }
        if (!foundInvalid()) {
            const size_t at = static_cast<size_t>(p - begin);
            invalidAt = offset + at;
            if (countLines)
                lineOfInvalid = lines + lineEnds(bytes.substr(0, at));
        }
        ++p;
    }
    size_t taken = static_cast<size_t>(p - begin);
    // A CR at the end may begin a CRLF: it is counted with what follows.
    if (!last && !settled() && taken > 0 && taken == bytes.size() && bytes[taken - 1] == '\r')
        --taken;
    if (settled())
        taken = bytes.size();
    if (countLines && !foundInvalid())
        lines += lineEnds(bytes.substr(0, taken));
    offset += taken;
    return taken;
}
