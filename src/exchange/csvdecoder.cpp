#include "csvdecoder.h"

#include "bytewords.h"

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

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence of more than one byte at p, or 0 where none is.
int multiByteSequence(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = *p;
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
        return 0;
    }
    if (end - p < length)
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

struct Utf8Scan
{
    // Where the first byte that is not UTF-8 is; the size when there is none.
    size_t firstInvalid;
    bool anyMultiByte = false;
};

// Stops at the first invalid byte once a sequence of several bytes is seen, so that a UTF-8
// file with a stray byte is told from a Windows-1252 one.
Utf8Scan scanUtf8(std::string_view text)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = begin + text.size();
    Utf8Scan scan {text.size()};
    for (const unsigned char *p = begin; p < end;) {
        if (*p < 0x80) {
            // Most of a catalogue, eight bytes a step.
            p += ByteWords::asciiPrefix(
                std::string_view(reinterpret_cast<const char *>(p), static_cast<size_t>(end - p)));
        } else if (const int length = multiByteSequence(p, end)) {
            scan.anyMultiByte = true;
            if (scan.firstInvalid < text.size())
                break;
            p += length;
        } else {
            if (scan.firstInvalid == text.size())
                scan.firstInvalid = static_cast<size_t>(p - begin);
            if (scan.anyMultiByte)
                break;
            ++p;
        }
    }
    return scan;
}

// The line of a byte, as the reader counts them: CRLF, LF and CR each end one.
int lineOf(std::string_view text, size_t at)
{
    int line = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

bool startsWith(std::string_view bytes, std::string_view start)
{
    return bytes.substr(0, start.size()) == start;
}

} // namespace

CsvDecoder::Result CsvDecoder::decode(std::string &bytes)
{
    using namespace std::string_view_literals;
    Result result;
    if (bytes.empty()) {
        result.content = Content::Empty;
        return result;
    }
    const bool utf8Mark = startsWith(bytes, "\xEF\xBB\xBF"sv);
    const bool littleMark = startsWith(bytes, "\xFF\xFE"sv);
    const bool bigMark = startsWith(bytes, "\xFE\xFF"sv);
    const size_t mark = utf8Mark ? 3 : littleMark || bigMark ? 2 : 0;
    if (mark > 0 && bytes.size() == mark) {
        result.content = Content::ByteOrderMarkOnly;
        return result;
    }
    if (littleMark || bigMark) {
        result.encoding = littleMark ? Encoding::Utf16LE : Encoding::Utf16BE;
        bytes = fromUtf16(std::string_view(bytes).substr(2), bigMark);
        return result;
    }
    bytes.erase(0, mark);
    if (!utf8Mark && looksBinary(bytes)) {
        result.content = Content::NotText;
        return result;
    }
    const Utf8Scan scan = scanUtf8(bytes);
    if (scan.firstInvalid == bytes.size())
        return result;
    // A UTF-8 byte-order mark says as much as a letter in UTF-8 does.
    if (scan.anyMultiByte || utf8Mark)
        result.notUtf8Line = lineOf(bytes, scan.firstInvalid);
    bytes = fromWindows1252(bytes);
    result.encoding = Encoding::Windows1252;
    return result;
}

bool CsvDecoder::isValidUtf8(std::string_view text)
{
    return scanUtf8(text).firstInvalid == text.size();
}

bool CsvDecoder::looksBinary(std::string_view bytes)
{
    using namespace std::string_view_literals;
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
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || byte == 0x7F;
    });
    return controls >= 8 && controls * 20 >= static_cast<std::ptrdiff_t>(start.size());
}

std::string CsvDecoder::fromWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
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

std::string CsvDecoder::fromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 2 + bytes.size() / 8);
    const auto unit = [&](size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t code = unit(at);
        if (code >= 0xD800 && code <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        appendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? replacement : code);
    }
    if (at < bytes.size())
        appendUtf8(out, replacement);
    return out;
}
