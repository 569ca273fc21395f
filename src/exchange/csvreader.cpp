#include "csvreader.h"

#include "bytewords.h"
#include "csvtextstream.h"

#include <algorithm>
#include <cstring>

CsvField &CsvField::operator=(const CsvField &other)
{
    const bool inOwn = other.text.data() == other.own.data();
    own = other.own;
    text = inOwn ? std::string_view(own) : other.text;
    quoted = other.quoted;
    line = other.line;
    return *this;
}

CsvField &CsvField::operator=(CsvField &&other) noexcept
{
    const bool inOwn = other.text.data() == other.own.data();
    own = std::move(other.own);
    text = inOwn ? std::string_view(own) : other.text;
    quoted = other.quoted;
    line = other.line;
    return *this;
}

CsvReader::CsvReader(std::string text) : text(std::move(text))
{
    start();
}

CsvReader::CsvReader(CsvTextStream &stream) : stream(&stream), more(true)
{
    // The first line whole, and what follows its end, name the separator.
    for (;;) {
        bool complete = false;
        findSeparator(&complete);
        if (complete || !refill())
            break;
    }
    start();
}

void CsvReader::start()
{
    sep = namedSeparator();
    if (sep != 0) {
        // The line that names it is no row.
        pos = 5;
        if (pos < text.size())
            endLine();
    } else {
        sep = findSeparator();
    }
}

size_t CsvReader::fieldEnd(size_t at, size_t end) const
{
    // Eight bytes a step past a long note; the byte loop finds the one that ends it.
    const char *data = text.data();
    while (at + ByteWords::size <= end) {
        const uint64_t word = ByteWords::load(data + at);
        if (ByteWords::bytesOf(word, static_cast<unsigned char>(sep))
            | ByteWords::bytesOf(word, '\n') | ByteWords::bytesOf(word, '\r'))
            break;
        at += ByteWords::size;
    }
    while (at < end) {
        const char c = data[at];
        if (c == sep || c == '\n' || c == '\r')
            break;
        ++at;
    }
    return at;
}

bool CsvReader::starve()
{
    starved = true;
    return false;
}

bool CsvReader::refill()
{
    if (!more)
        return false;
    base += pos;
    text.erase(0, pos);
    pos = 0;
    // A row longer than a part takes a few parts, each at least as long as what is held.
    const size_t held = text.size();
    while (text.size() < 2 * held || text.size() == held) {
        if (!stream->read(text)) {
            more = false;
            streamFailed = !stream->failure().isEmpty();
            return text.size() > held;
        }
    }
    return true;
}

char CsvReader::namedSeparator() const
{
    // Excel's first line "sep=;" names the separator of the rest.
    if (text.size() < 5 || (text.compare(0, 4, "sep=") != 0 && text.compare(0, 4, "SEP=") != 0))
        return 0;
    const char named = text[4];
    if (named == '"' || named == '\n' || named == '\r'
        || (text.size() > 5 && text[5] != '\n' && text[5] != '\r'))
        return 0;
    return named;
}

char CsvReader::findSeparator(bool *complete) const
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '\n' || c == '\r') {
            // With the byte after it, which may make a CRLF.
            if (complete)
                *complete = at + 1 < text.size();
            break;
        } else if (c == ',')
            ++commas;
        else if (c == ';')
            ++semicolons;
        else if (c == '\t')
            ++tabs;
    }
    // A tie goes to the first: comma, then semicolon.
    if (commas >= semicolons && commas >= tabs)
        return ',';
    return semicolons >= tabs ? ';' : '\t';
}

bool CsvReader::readRow()
{
    if (streamFailed)
        return false;
    for (;;) {
        const size_t rowStart = pos;
        const int rowLine = nextLine;
        starved = false;
        const bool read = parseRow();
        if (!starved)
            return read;
        // Again from the row's start, with more of the text.
        pos = rowStart;
        nextLine = rowLine;
        refill();
        if (streamFailed) {
            count = 0;
            return false;
        }
    }
}

bool CsvReader::parseRow()
{
    const size_t end = text.size();
    while (pos < end && (text[pos] == '\n' || text[pos] == '\r')) {
        if (text[pos] == '\r' && pos + 1 == end && more)
            return starve();
        endLine();
    }
    count = 0;
    unclosed = false;
    ended = false;
    if (pos >= end)
        return more ? starve() : false;
    line = nextLine;

    for (;;) {
        if (count == static_cast<int>(row.size()))
            row.emplace_back();
        CsvField &field = row[count++];
        field.quoted = false;
        field.line = nextLine;
        const size_t start = pos;
        const bool quoted = pos < end && text[pos] == '"';
        if (quoted) {
            readQuoted(field);
            if (starved)
                return false;
        }
        // Up to the separator or the line's end; after a closing quote, what a careless
        // writer left there is kept.
        const size_t rest = pos;
        pos = fieldEnd(pos, end);
        if (pos == end && more)
            return starve();
        if (!quoted) {
            field.text = std::string_view(text).substr(start, pos - start);
        } else if (pos > rest) {
            if (field.text.data() != field.own.data())
                field.own.assign(field.text);
            field.own.append(text, rest, pos - rest);
            field.text = field.own;
        }
        if (pos < end && text[pos] == sep) {
            ++pos;
            continue;
        }
        ended = pos < end;
        if (ended) {
            if (text[pos] == '\r' && pos + 1 == end && more)
                return starve();
            endLine();
        }
        return true;
    }
}

void CsvReader::readQuoted(CsvField &field)
{
    field.quoted = true;
    const size_t end = text.size();
    const size_t start = ++pos;
    bool copied = false;
    for (;;) {
        const char *from = text.data() + pos;
        const auto *quote = static_cast<const char *>(std::memchr(from, '"', end - pos));
        const size_t stop = quote ? quote - text.data() : end;
        // The closing quote, or the one after it that would make a pair, is yet to come.
        if (more && (!quote || stop + 1 == end)) {
            starve();
            return;
        }
        nextLine += static_cast<int>(std::count(from, from + (stop - pos), '\n'));
        const bool doubled = quote && stop + 1 < end && text[stop + 1] == '"';
        if (!doubled && !copied) {
            // No quote inside: the text itself.
            field.text = std::string_view(text).substr(start, stop - start);
        } else {
            if (!copied)
                field.own.clear();
            copied = true;
            // The first quote of a pair stays, the second goes.
            field.own.append(text, pos, stop - pos + (doubled ? 1 : 0));
            field.text = field.own;
        }
        if (!quote) {
            unclosed = true;
            pos = end;
            return;
        }
        pos = stop + (doubled ? 2 : 1);
        if (!doubled)
            return;
    }
}

void CsvReader::endLine()
{
    // Expects pos on a line break; CRLF is stepped over as one, so it counts as one line.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        ++pos;
    ++pos;
    ++nextLine;
}
