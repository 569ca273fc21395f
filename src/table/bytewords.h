#ifndef BYTEWORDS_H
#define BYTEWORDS_H

#include <cstdint>
#include <cstring>

// Scans of texts eight bytes at a time: the tests that let a scan pass over a word in which
// no byte is of interest.
namespace ByteWords {

constexpr uint64_t ones = 0x0101010101010101ull;
constexpr uint64_t highs = 0x8080808080808080ull;

// Eight bytes from at, which need not be aligned.
inline uint64_t load(const char *at)
{
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Nonzero when a byte of word is zero: the high bit of each zero byte is set (and maybe of a
// byte above one, so the places are candidates).
inline uint64_t zeroBytes(uint64_t word)
{
    return (word - ones) & ~word & highs;
}

// The same for the bytes of word that equal c.
inline uint64_t bytesEqual(uint64_t word, unsigned char c)
{
    return zeroBytes(word ^ (ones * c));
}

} // namespace ByteWords

#endif // BYTEWORDS_H
