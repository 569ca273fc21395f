#ifndef CSVREADER_H
#define CSVREADER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CsvTextStream;

// One field of a CSV row: its text with the quoting taken away.
struct CsvField
{
    CsvField() = default;
    // A text in own follows own to its new place: a short string's buffer is inside it.
    CsvField(const CsvField &other) { *this = other; }
    CsvField(CsvField &&other) noexcept { *this = std::move(other); }
    CsvField &operator=(const CsvField &other);
    CsvField &operator=(CsvField &&other) noexcept;

    // Into the reader's text where the field needs no unquoting, else into own; valid until
    // the next row.
    std::string_view text;
    std::string own;
    // Written in quotes: "" is an empty text, where nothing at all is no value.
    bool quoted = false;
    // The line of the file where the field begins, counting from 1.
    int line = 0;
};

// Reads the rows of a CSV text (RFC 4180) one at a time: fields in double quotes may hold the
// separator, doubled quotes and line breaks; lines end in CRLF, LF or CR. The separator is
// the one a first line "sep=;" names (as Excel writes it), else whichever of comma, semicolon
// and tab the first row holds most often outside quotes.
class CsvReader
{
public:
    // The text is UTF-8 without a byte-order mark (CsvDecoder).
    explicit CsvReader(std::string text);
    // The text as the stream (borrowed) gives it, a part at a time: only the part that holds
    // the row being read is kept.
    explicit CsvReader(CsvTextStream &stream);

    char separator() const { return sep; }

    // The next row into field(); false at the end of the text. Empty lines are no rows.
    bool readRow();
    int fieldCount() const { return count; }
    const CsvField &field(int index) const { return row[index]; }
    // The line where the row begins.
    int rowLine() const { return line; }
    // The row's last field opened a quote that the text never closes.
    bool unclosedQuote() const { return unclosed; }
    // The row ended in a line break, not at the end of the text.
    bool lineEnded() const { return ended; }

    // How far the reading has come in the text, and the text seen so far.
    size_t position() const { return base + pos; }
    size_t size() const { return base + text.size(); }
    // The stream failed: the rows stopped before the end of the text.
    bool failed() const { return streamFailed; }

private:
    void start();
    char namedSeparator() const;
    // The separator and whether the first line ends inside the text held.
    char findSeparator(bool *complete = nullptr) const;
    bool parseRow();
    // Where the field that goes on at at ends: its separator, its line's end, or end.
    size_t fieldEnd(size_t at, size_t end) const;
    // A field in quotes, up to and past its closing quote.
    void readQuoted(CsvField &field);
    void endLine();
    // The row under way needs text that the stream has yet to give.
    bool starve();
    // Drops the text before pos and appends more; false at the stream's end.
    bool refill();

    CsvTextStream *stream = nullptr;
    std::string text;
    // The text's offset in the whole text.
    size_t base = 0;
    // The stream may give more.
    bool more = false;
    bool starved = false;
    bool streamFailed = false;
    char sep = 0;
    size_t pos = 0;
    int nextLine = 1;
    int line = 0;
    bool unclosed = false;
    bool ended = false;
    // Kept between rows, so that their texts keep their room.
    std::vector<CsvField> row;
    int count = 0;
};

#endif // CSVREADER_H
