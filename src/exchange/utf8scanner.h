#ifndef UTF8SCANNER_H
#define UTF8SCANNER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// Looks for bytes that are not UTF-8 in a text given a part at a time: where the first one
// is, its line, and whether the text holds any letter of several bytes. A sequence split
// between two parts is taken whole with the next one.
class Utf8Scanner
{
public:
    // Without countLines, invalidLine() stays 0 and the scan is quicker.
    explicit Utf8Scanner(bool countLines = true) : countLines(countLines) { }

    // Scans bytes, which follow those fed before; last: no more follow. Gives how many of
    // them were taken: the rest (at most a split sequence or a CR) is to come again at the
    // start of the next part.
    size_t feed(std::string_view bytes, bool last);

    bool foundInvalid() const { return invalidAt != noInvalid; }
    // The offset of the first byte that is not UTF-8, from the first byte fed.
    uint64_t firstInvalid() const { return invalidAt; }
    // Its line, counting from 1, where CRLF, LF and CR each end one.
    int invalidLine() const { return lineOfInvalid; }
    bool anyMultiByte() const { return multiByte; }
    // Both are known: nothing more fed can change what the text is taken for.
    bool settled() const { return multiByte && foundInvalid(); }

private:
    static constexpr uint64_t noInvalid = ~uint64_t(0);

    // Line ends in bytes, the last one followed by next (or by nothing).
    static int lineEnds(std::string_view bytes);

    uint64_t offset = 0;
    uint64_t invalidAt = noInvalid;
    int lines = 1;
    int lineOfInvalid = 0;
    bool multiByte = false;
    bool countLines;
};

#endif // UTF8SCANNER_H
