/*
 * Works out the encoding of a file's bytes from its byte-order mark, its first bytes and a scan,
 * then rewrites them as UTF-8. For text held whole, decode() runs the steps in order: classify()
 * decides on empty, mark-only, binary and UTF-16 input at once and leaves the rest to a
 * Utf8Scanner, whose finding settle() turns into the choice between UTF-8 and Windows-1252. The
 * append functions do the conversions and keep no state between calls, so a caller decoding in
 * parts carries over the bytes that appendUtf16() did not take.
 */
#include "csvdecoder.h"

#include "utf8scanner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Windows-1252's 0x80..0x9F; the five bytes it leaves unassigned stand for the C1 controls
// of the same number, as browsers read them, so that no byte is lost.
constexpr char16_t highControls[32]
    = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t replacement = 0xFFFD;

// Writes one code point as one to four bytes: 0x20AC takes the three-byte branch and gives E2 82
// AC. Surrogates are not caught here, so the UTF-16 caller replaces them first.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool startsWith(std::string_view bytes, std::string_view start)
{
    // substr() stops at the end of bytes, so input shorter than start compares unequal instead of
    // being read past its end.
    return bytes.substr(0, start.size()) == start;
}

} // namespace

CsvDecoder::Start CsvDecoder::classify(std::string_view start, uint64_t size)
{
    using namespace std::string_view_literals;
    Start found;
    if (size == 0) {
        found.result.content = Content::Empty;
        return found;
    }
    const bool utf8Mark = startsWith(start, "\xEF\xBB\xBF"sv);
    const bool littleMark = startsWith(start, "\xFF\xFE"sv);
    const bool bigMark = startsWith(start, "\xFE\xFF"sv);
    found.mark = utf8Mark ? 3 : littleMark || bigMark ? 2 : 0;
    found.utf8Mark = utf8Mark;
    // size is the whole file's length, as start may be just its beginning.
    if (found.mark > 0 && size == found.mark) {
        found.result.content = Content::ByteOrderMarkOnly;
        return found;
    }
    // Decided before looksBinary(): plain English in UTF-16 has a zero in every second byte and
    // would be counted as binary.
    if (littleMark || bigMark) {
        found.result.encoding = littleMark ? Encoding::Utf16LE : Encoding::Utf16BE;
        return found;
    }
    // After a UTF-8 mark the file counts as text whatever control bytes follow.
    if (!utf8Mark && looksBinary(start)) {
        found.result.content = Content::NotText;
        return found;
    }
    found.scan = true;
    return found;
}

void CsvDecoder::settle(Result &result, const Utf8Scanner &scan, bool utf8Mark)
{
    if (!scan.foundInvalid())
        return;
    // A UTF-8 byte-order mark says as much as a letter in UTF-8 does.
    if (scan.anyMultiByte() || utf8Mark)
        result.notUtf8Line = scan.invalidLine();
    // One invalid sequence moves the whole file to Windows-1252, even after a UTF-8 mark;
    // notUtf8Line then tells the caller that the file is mixed.
    result.encoding = Encoding::Windows1252;
}

CsvDecoder::Result CsvDecoder::decode(std::string &bytes)
{
    Start start = classify(bytes, bytes.size());
    if (start.result.content != Content::Text)
        return start.result;
    if (!start.scan) {
        // Both UTF-16 marks are two bytes long. The result is a new string, so the view into bytes
        // stays valid until the assignment.
        bytes = fromUtf16(std::string_view(bytes).substr(2),
                          start.result.encoding == Encoding::Utf16BE);
        return start.result;
    }
    // The mark goes before the scan and the conversion, or it would end up in the first field's
    // text.
    bytes.erase(0, start.mark);
    Utf8Scanner scan;
    scan.feed(bytes, true);
    settle(start.result, scan, start.utf8Mark);
    if (start.result.encoding == Encoding::Windows1252)
        bytes = fromWindows1252(bytes);
    return start.result;
}

bool CsvDecoder::isValidUtf8(std::string_view text)
{
    Utf8Scanner scan;
    scan.feed(text, true);
    return !scan.foundInvalid();
}

bool CsvDecoder::looksBinary(std::string_view bytes)
{
    using namespace std::string_view_literals;
    // The sv literals keep their length, so the zero byte that ends SQLite's signature is compared
    // too.
    for (const std::string_view signature :
         {"\x89PNG\r\n\x1A\n"sv, "SQLite format 3\0"sv, "PK\x03\x04"sv, "%PDF-"sv, "GIF8"sv,
          "\xFF\xD8\xFF"sv, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "\x1F\x8B"sv}) {
        if (startsWith(bytes, signature))
            return true;
    }
    // Control bytes that no text holds, many of them at the start: a format of its own. A
    // stray zero byte or two in a text are kept.
    const std::string_view start = bytes.substr(0, 512);
    const auto controls = std::count_if(start.begin(), start.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for controls without
        // this cast.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || byte == 0x7F;
    });
    // At least 8 controls and at least one byte in 20: up to 160 bytes 8 are enough, while a full
    // 512 need 26.
    return controls >= 8 && controls * 20 >= static_cast<std::ptrdiff_t>(start.size());
}

std::string CsvDecoder::fromWindows1252(std::string_view bytes)
{
    std::string out;
    appendWindows1252(out, bytes);
    return out;
}

void CsvDecoder::appendWindows1252(std::string &out, std::string_view bytes)
{
    out.reserve(out.size() + bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII is copied, 0x80 to 0x9F go through the table, and from 0xA0 up the byte is its own
        // code point: 0xE9 becomes C3 A9.
        if (byte < 0x80)
            out += c;
        else if (byte < 0xA0)
            appendUtf8(out, highControls[byte - 0x80]);
        else
            appendUtf8(out, byte);
    }
}

std::string CsvDecoder::fromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    appendUtf16(out, bytes, bigEndian, true);
    return out;
}

size_t CsvDecoder::appendUtf16(std::string &out, std::string_view bytes, bool bigEndian, bool last)
{
    out.reserve(out.size() + bytes.size() / 2 + bytes.size() / 8);
    // Needs at + 1 inside bytes; 41 00 is 0x0041 in little-endian order and 0x4100 in big-endian.
    const auto unit = [&](size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t code = unit(at);
        if (code >= 0xD800 && code <= 0xDBFF) {
            // Its low half may come with the next part.
            if (!last && at + 3 >= bytes.size())
                return at;
            if (at + 3 < bytes.size()) {
                const char32_t low = unit(at + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    appendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                    // With the loop's own step this passes all four bytes of the pair.
                    at += 2;
                    continue;
                }
            }
        }
        // A high half without its low one takes up just its own two bytes, so the unit after it is
        // still decoded by itself.
        appendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? replacement : code);
    }
    // The loop moves by twos, so at most one odd byte is left here.
    if (at < bytes.size()) {
        if (!last)
            return at;
        appendUtf8(out, replacement);
        at = bytes.size();
    }
    return at;
}
