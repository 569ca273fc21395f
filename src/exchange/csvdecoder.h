#ifndef CSVDECODER_H
#define CSVDECODER_H

#include <string>
#include <string_view>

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

    // Decodes in place and says what the bytes were. Bytes that are not text are left as
    // they are.
    static Result decode(std::string &bytes);

    static bool isValidUtf8(std::string_view text);
    static std::string fromWindows1252(std::string_view bytes);
    // The bytes after a UTF-16 byte-order mark; a lone surrogate or a last odd byte is U+FFFD.
    static std::string fromUtf16(std::string_view bytes, bool bigEndian);
    // Bytes that no text file starts with: an image's, a database's or an archive's.
    static bool looksBinary(std::string_view bytes);
};

#endif // CSVDECODER_H
