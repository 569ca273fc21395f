/*
 * Settles the encoding by validity alone: one malformed sequence anywhere sends the whole text
 * through Windows-1252, while plain ASCII passes as UTF-8. decode strips the mark, asks
 * isValidUtf8 and falls back on fromWindows1252, which cannot fail because each byte has a code
 * point there. Nothing is kept between calls.
 */
#include "csvdecoder.h"

#include <cstdint>
#include <cstring>

namespace {

// Windows-1252's 0x80..0x9F; the five bytes it leaves unassigned stand for the C1 controls
// of the same number, as browsers read them, so that no byte is lost.
constexpr char16_t highControls[32]
    = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Stops at three bytes, enough for the table's highest code, 0x2122. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

CsvDecoder::Encoding CsvDecoder::decode(std::string &bytes)
{
    static constexpr char bom[] = "\xEF\xBB\xBF";
    // A text shorter than the mark compares unequal, so nothing is erased.
    if (bytes.compare(0, 3, bom) == 0)
        bytes.erase(0, 3);
    if (isValidUtf8(bytes))
        return Encoding::Utf8;
    bytes = fromWindows1252(bytes);
    return Encoding::Windows1252;
}

bool CsvDecoder::isValidUtf8(std::string_view text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        // Eight ASCII bytes at a time: most of a catalogue.
        if (end - p >= 8) {
            // Copied because p may be unaligned; byte order is irrelevant to a mask that is the
            // same for each byte.
            uint64_t block;
            std::memcpy(&block, p, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length;
        char32_t low; // the smallest code point of this length: shorter forms are refused
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            low = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            low = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            low = 0x10000;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off by the end is
        // refused, not overrun.
        if (end - p < length)
            return false;
        // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        char32_t code = lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            if (!isContinuation(p[i]))
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // C0 80 would give 0, below 0x80, and is refused; so are surrogates.
        if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

std::string CsvDecoder::fromWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would otherwise be negative and pass for ASCII.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else if (byte < 0xA0)
            appendUtf8(out, highControls[byte - 0x80]);
        else
            appendUtf8(out, byte);
    }
    return out;
}
