#include "csvwriter.h"

#include <QSaveFile>

namespace {

// Written out whenever the buffer holds this much.
constexpr size_t chunk = 1 << 20;

} // namespace

// Room for a chunk and a row of up to a chunk after it: only a longer row grows the block.
CsvWriter::CsvWriter(QSaveFile &file) : file(file), buffer(2 * chunk) { }

CsvWriter::~CsvWriter() = default;

bool CsvWriter::open()
{
    // Buffered here: the file's own buffer would lose why its flush failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        failed = true;
        error = file.errorString();
        return false;
    }
    buffer.clear();
    buffer.append("\xEF\xBB\xBF");
    return true;
}

void CsvWriter::separate()
{
    if (rowStarted)
        buffer.append(',');
    rowStarted = true;
}

void CsvWriter::addNull()
{
    // Only the comma, if one is due: nothing between separators is how NULL is told from an empty
    // text, which is written as "".
    separate();
}

void CsvWriter::addText(std::string_view text)
{
    separate();
    buffer.appendText(text);
}

void CsvWriter::addNumber(int64_t number)
{
    separate();
    buffer.appendNumber(number);
}

void CsvWriter::addRow(std::string_view fields)
{
    // Goes round separate(), so the fields must bring their own commas and no row may be half
    // built.
    buffer.append(fields);
    endRow();
}

void CsvWriter::endRow()
{
    buffer.append("\r\n");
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
    return CsvBlock::needsFormulaGuard(text);
}
