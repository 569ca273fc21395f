#ifndef TEXTFOLD_H
#define TEXTFOLD_H

#include <cstddef>
#include <string>
#include <string_view>

// Texts as the find compares them: every letter's case folded by Unicode's simple case
// folding, one code point for one, accents and everything else kept. Invalid UTF-8 reads as
// U+FFFD, as the table shows it, so the folded text is always valid UTF-8 and never holds the
// byte 0xFF, which therefore can separate folded texts.
class TextFold
{
public:
    static constexpr char separator = '\xff';

    static void append(std::string_view text, std::string &folded);
    static std::string of(std::string_view text);

    // The code point at text[at], advancing at past it; U+FFFD for a byte that starts no
    // valid sequence (one byte consumed), as QString::fromUtf8 reads it.
    static char32_t decode(std::string_view text, size_t &at);
    static void encode(char32_t code, std::string &out);
};

#endif // TEXTFOLD_H
