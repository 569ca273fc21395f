#include "csvreader.h"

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

CsvReader::CsvReader(std::string text) : text(std::move(text)), sep(namedSeparator())
{
    if (sep != 0) {
        // The line that names it is no row.
        pos = 5;
        if (pos < this->text.size())
            endLine();
    } else {
        sep = findSeparator();
    }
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

char CsvReader::findSeparator() const
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\n' || c == '\r')
            break;
        else if (c == ',')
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
    const size_t end = text.size();
    while (pos < end && (text[pos] == '\n' || text[pos] == '\r'))
        endLine();
    count = 0;
    unclosed = false;
    ended = false;
    if (pos >= end)
        return false;
    line = nextLine;

    for (;;) {
        if (count == static_cast<int>(row.size()))
            row.emplace_back();
        CsvField &field = row[count++];
        field.quoted = false;
        field.line = nextLine;
        const size_t start = pos;
        const bool quoted = pos < end && text[pos] == '"';
        if (quoted)
            readQuoted(field);
        // Up to the separator or the line's end; after a closing quote, what a careless
        // writer left there is kept.
        const size_t rest = pos;
        while (pos < end) {
            const char c = text[pos];
            if (c == sep || c == '\n' || c == '\r')
                break;
            ++pos;
        }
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
        if (ended)
            endLine();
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
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        ++pos;
    ++pos;
    ++nextLine;
}
