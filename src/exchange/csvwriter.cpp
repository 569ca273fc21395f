#include "csvwriter.h"

#include "bytewords.h"

#include <QSaveFile>

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// Written out whenever the buffer holds this much.
constexpr size_t chunk = 1 << 20;

// The text holds a comma, a quote or a line break; eight bytes a step, most texts have none.
bool needsQuotes(std::string_view text)
{
    size_t i = 0;
    for (; i + ByteWords::size <= text.size(); i += ByteWords::size) {
        const uint64_t word = ByteWords::load(text.data() + i);
        if (ByteWords::bytesOf(word, ',') | ByteWords::bytesOf(word, '"')
            | ByteWords::bytesOf(word, '\r') | ByteWords::bytesOf(word, '\n'))
            return true;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

} // namespace

CsvWriter::CsvWriter(QSaveFile &file) : file(file)
{
    buffer.reserve(chunk + 4096);
}

CsvWriter::~CsvWriter() = default;

bool CsvWriter::open()
{
    // Buffered here: the file's own buffer would lose why its flush failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failed = true;
        error = file.errorString();
        return false;
    }
    buffer = "\xEF\xBB\xBF";
    return true;
}

void CsvWriter::separate()
{
    if (rowStarted)
        buffer += ',';
    rowStarted = true;
}

void CsvWriter::addNull()
{
    separate();
}

void CsvWriter::addText(std::string_view text)
{
    separate();
    appendText(buffer, text);
}

void CsvWriter::addNumber(int64_t number)
{
    separate();
    appendNumber(buffer, number);
}

void CsvWriter::appendNumber(std::string &out, int64_t number)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

void CsvWriter::addRow(std::string_view fields)
{
    buffer.append(fields);
    endRow();
}

void CsvWriter::endRow()
{
    buffer += "\r\n";
    rowStarted = false;
    if (buffer.size() >= chunk)
        flush();
}

void CsvWriter::flush()
{
    // A short write is written on: the write that fails says why, where a short one does not.
    const char *data = buffer.data();
    qint64 left = failed ? 0 : static_cast<qint64>(buffer.size());
    while (left > 0) {
        const qint64 done = file.write(data, left);
        if (done <= 0) {
            failed = true;
            error = file.errorString();
            file.cancelWriting();
            break;
        }
        data += done;
        left -= done;
    }
    buffer.clear();
}

bool CsvWriter::commit()
{
    flush();
    if (failed)
        return false;
    // The last write's failure is told by the flush: the commit's close would forget why.
    if (!file.flush()) {
        failed = true;
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        failed = true;
        error = file.errorString();
        return false;
    }
    return true;
}

QString CsvWriter::errorString() const
{
    return error;
}

bool CsvWriter::needsFormulaGuard(std::string_view text)
{
    const size_t first = text.find_first_not_of('\'');
    if (first == std::string_view::npos)
        return false;
    switch (text[first]) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

void CsvWriter::appendText(std::string &out, std::string_view text)
{
    const bool guard = needsFormulaGuard(text);
    // An empty text in quotes, where NULL is nothing at all.
    const bool quote = text.empty() || needsQuotes(text);
    if (!quote) {
        if (guard)
            out += '\'';
        out.append(text);
        return;
    }
    out += '"';
    if (guard)
        out += '\'';
    size_t from = 0;
    for (size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', from)) {
        out.append(text.substr(from, at + 1 - from));
        out += '"';
        from = at + 1;
    }
    out.append(text.substr(from));
    out += '"';
}
