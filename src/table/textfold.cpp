/*
 * Folds the case of UTF-8 text by decoding it to code points, folding each one and encoding it
 * again, with a direct path for ASCII. Every decode moves on by at least one byte, also on broken
 * input, so the loop in append ends.
 */
#include "textfold.h"

#include <QChar>

namespace {

constexpr char32_t replacement = 0xfffd;

bool continuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

} // namespace

// The caller must make sure that at lies inside text. The bytes C3 89 give 3 from the lead and 9
// from the next, together 0xC9, and at moves by two.
char32_t TextFold::decode(std::string_view text, size_t &at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, code = lead & 0x1f, least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, code = lead & 0x0f, least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return replacement;
    }
    if (at + length > text.size()) {
        ++at;
        return replacement;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!continuation(byte(at + i))) {
            // Only the lead byte is passed over, so the byte that broke the sequence is read
            // afresh: C3 41 gives U+FFFD and then "A".
            ++at;
            return replacement;
        }
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    // Refuses values written longer than needed, such as E0 80 80, which gives 0 where three bytes
    // must reach 0x800, as well as surrogates and values past Unicode's end.
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
        ++at;
        return replacement;
    }
    at += length;
    return code;
}

// Does not check code, which must be a valid code point. U+00E9 becomes C3 A9.
void TextFold::encode(char32_t code, std::string &out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Adds to folded without clearing it, so several texts can be gathered in one string.
void TextFold::append(std::string_view text, std::string &folded)
{
    size_t at = 0;
    while (at < text.size()) {
        // ASCII runs, the common case, byte by byte.
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++at;
            continue;
        }
        // Qt's own tables: the same folding on every platform, whatever ICU says.
        encode(QChar::toCaseFolded(static_cast<uint>(decode(text, at))), folded);
    }
}

std::string TextFold::of(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    append(text, folded);
    return folded;
}
