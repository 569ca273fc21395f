#ifndef BYTEWORDS_H
#define BYTEWORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Eight bytes of a text tested at once as one 64-bit word, for the loops that go over every
// byte of a catalogue: the find, the export's quoting and the import's decoding.
class ByteWords
{
public:
    static constexpr size_t size = 8;
    static constexpr uint64_t ones = 0x0101010101010101ULL;
    static constexpr uint64_t highs = 0x8080808080808080ULL;

    static uint64_t load(const char *at)
    {
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
    // The byte in each of the eight places.
    static constexpr uint64_t spread(unsigned char byte) { return ones * byte; }
    // The high bit of each zero byte is set (and maybe of a byte above one): candidates.
    static constexpr uint64_t zeroBytes(uint64_t word) { return (word - ones) & ~word & highs; }
    // Candidates for the places that hold byte.
    static constexpr uint64_t bytesOf(uint64_t word, unsigned char byte)
    {
        return zeroBytes(word ^ spread(byte));
    }
    static constexpr bool isAscii(uint64_t word) { return (word & highs) == 0; }

    // How many bytes the text begins with that are ASCII.
    static size_t asciiPrefix(std::string_view text);
};

#endif // BYTEWORDS_H
