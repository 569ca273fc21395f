/*
 * Finds the ASCII prefix eight bytes at a time, then singly to the exact byte.
 */
#include "bytewords.h"

size_t ByteWords::asciiPrefix(std::string_view text)
{
    size_t at = 0;
    while (at + size <= text.size() && isAscii(load(text.data() + at)))
        at += size;
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    return at;
}
