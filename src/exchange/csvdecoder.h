#ifndef CSVDECODER_H
#define CSVDECODER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Utf8Scanner;

// Turns the bytes of a CSV file into UTF-8 text: UTF-8 with or without a byte-order mark is
// kept as it is, UTF-16 with its mark converted; anything else is taken for Windows-1252,
// what spreadsheets on Windows save.
class CsvDecoder
{
public:
    enum class Encoding { Utf8, Windows1252, Utf16LE, Utf16BE };
    // What the bytes are before any decoding: only text is read on.
    enum class Content { Text, Empty, ByteOrderMarkOnly, NotText };

    struct Result
    {
        Encoding encoding = Encoding::Utf8;
        Content content = Content::Text;
        // In a file read as Windows-1252 that holds UTF-8 too (or begins with UTF-8's mark):
        // the line, counting from 1, of its first byte that is not UTF-8. 0 for any other file.
        int notUtf8Line = 0;
    };

    // What the first bytes of a file of size bytes tell. Where scan is set the bytes after
    // the mark are UTF-8 unless a Utf8Scanner over all of them finds otherwise (settle()).
    struct Start
    {
        Result result;
        // The byte-order mark's length.
        size_t mark = 0;
        bool utf8Mark = false;
        bool scan = false;
    };
    // start: at least the first 512 bytes, or all of them.
    static Start classify(std::string_view start, uint64_t size);
    // The encoding from a scan of all the bytes after the mark.
    static void settle(Result &result, const Utf8Scanner &scan, bool utf8Mark);

    // Decodes in place and says what the bytes were. Bytes that are not text are left as
    // they are.
    static Result decode(std::string &bytes);

    static bool isValidUtf8(std::string_view text);
    static std::string fromWindows1252(std::string_view bytes);
    // The bytes after a UTF-16 byte-order mark; a lone surrogate or a last odd byte is U+FFFD.
    static std::string fromUtf16(std::string_view bytes, bool bigEndian);
    // The same, appended, for a file decoded a part at a time.
    static void appendWindows1252(std::string &out, std::string_view bytes);
    // Gives the bytes taken; unless last, a split unit or pair is left for the next part.
    static size_t appendUtf16(std::string &out, std::string_view bytes, bool bigEndian, bool last);
    // Bytes that no text file starts with: an image's, a database's or an archive's.
    static bool looksBinary(std::string_view bytes);
};

#endif // CSVDECODER_H
