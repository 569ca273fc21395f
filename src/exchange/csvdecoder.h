#ifndef CSVDECODER_H
#define CSVDECODER_H

#include <string>
#include <string_view>

// Turns the bytes of a CSV file into UTF-8 text: UTF-8 with or without a byte-order mark is
// kept as it is; anything else is taken for Windows-1252, what spreadsheets on Windows save.
class CsvDecoder
{
public:
    enum class Encoding { Utf8, Windows1252 };

    // Decodes in place and says what the bytes were.
    static Encoding decode(std::string &bytes);

    static bool isValidUtf8(std::string_view text);
    static std::string fromWindows1252(std::string_view bytes);
};

#endif // CSVDECODER_H
