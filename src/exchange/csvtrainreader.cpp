/*
 * Turns the rows of a CSV text into train records. The constructor refuses a file without usable
 * text, or reads the first row as the header that maps columns to fields. Each next() then reads
 * one row and notes its problems, and take() converts that same row. take() leans on those checks,
 * so it is for rows read by a next() that gave true, while no problem has been found.
 */
#include "csvtrainreader.h"

#include "csvwriter.h"

#include <algorithm>
#include <limits>

CsvTrainReader::CsvTrainReader(std::string bytes)
    : CsvTrainReader(std::make_unique<CsvTextStream>(std::move(bytes)))
{
}

// The CsvReader only borrows the stream that text owns, so text has to be built first and
// destroyed last.
CsvTrainReader::CsvTrainReader(std::unique_ptr<CsvTextStream> stream)
    : text(std::move(stream)), reader(*text)
{
    readHeader();
}

std::unique_ptr<CsvTrainReader> CsvTrainReader::fromFile(const QString &path, QString &error)
{
    std::unique_ptr<CsvTextStream> stream = CsvTextStream::open(path, error);
    if (!stream)
        return nullptr;
    return std::make_unique<CsvTrainReader>(std::move(stream));
}

void CsvTrainReader::readHeader()
{
    switch (text->decoding().content) {
    case CsvDecoder::Content::Empty:
        refused = QStringLiteral("the file is empty");
        break;
    case CsvDecoder::Content::ByteOrderMarkOnly:
        refused = QStringLiteral("the file holds nothing but a byte-order mark");
        break;
    case CsvDecoder::Content::NotText:
        refused = QStringLiteral("the file is not text, so no CSV file (it may be an image, a "
                                 "database or a spreadsheet's own file)");
        break;
    case CsvDecoder::Content::Text:
        // A file that failed under the reading is no empty one.
        if (!reader.readRow() && !reader.failed())
            refused = QStringLiteral("the file holds nothing but empty lines");
        break;
    }
    if (!refused.isEmpty()) {
        // Counted, so that nothing of it is imported.
        found.add(1, refused);
        return;
    }
    // No problem is added here, as the stream's failure() has the reason. Without a header, next()
    // gives false from the first call.
    if (reader.failed())
        return;
    header = std::make_unique<CsvHeader>(reader, found);
}

QStringList CsvTrainReader::skippedColumns() const
{
    return header ? header->skipped() : QStringList();
}

// An estimate, since the length of the whole text is unknown until the end. With 500 of 1000 bytes
// taken, 500 bytes of text made and the rows at 250 of these, it is 0.5 * 0.5 = 0.25.
double CsvTrainReader::progress() const
{
    // The bytes of the file taken, less those of the text read ahead of the rows.
    if (text->produced() == 0) {
        // A file of no text is read at once.
        if (text->size() == 0 || text->decoding().content != CsvDecoder::Content::Text)
            shown = 1.0;
        return shown;
    }
    const double file = double(text->position()) / double(text->size());
    const double read = double(reader.position()) / double(text->produced());
    // Never goes back, though the estimate may: rows at 400 of 500 bytes of text from half the
    // file give 0.4, but if the other half makes 1000 bytes of text, 400 of 1500 gives 0.27.
    shown = std::max(shown, std::min(1.0, file * read));
    return shown;
}

// True means that a row was read, not that it is good: its problems are in found. False comes at
// the end, on a failed reading or without a header.
bool CsvTrainReader::next()
{
    if (!header || !reader.readRow())
        return false;
    ++rowCount;
    const int fields = reader.fieldCount();
    // Returns before the fields are checked, as the extra ones have no column in the header. A row
    // with fewer fields is accepted, and what it lacks stays NULL.
    if (fields > header->columnCount()) {
        found.add(reader.rowLine(),
                  QStringLiteral("%1 fields, but the first line names %2 columns")
                      .arg(fields)
                      .arg(header->columnCount()));
        return true;
    }
    for (int column = 0; column < fields; ++column)
        check(column);
    // Tested before the line end, because an open quote runs to the end of the file and such a row
    // has no line end either. The problem goes to the line where the field begins, which may be
    // below the row's first. A last row with all its fields needs no line end.
    if (reader.unclosedQuote())
        found.add(reader.field(fields - 1).line, fields, header->nameOf(fields - 1),
                  QStringLiteral("a quote opens here that the file never closes"));
    else if (!reader.lineEnded() && fields < header->columnCount())
        found.add(reader.rowLine(),
                  QStringLiteral("the file ends in this row, with no line end and %1 of the %2 "
                                 "fields the first line names: another program may still be "
                                 "writing the file")
                      .arg(fields)
                      .arg(header->columnCount()));
    return true;
}

void CsvTrainReader::check(int column)
{
    // Empty for a column that is not imported, which then equals neither field and goes unchecked.
    // The limits are the largest uint32_t and uint16_t, so the conversions in take() lose nothing.
    const std::optional<TrainField> field = header->fieldOf(column);
    if (field == TrainField::RoadNumber)
        checkNumber(column, 4294967295u);
    else if (field == TrainField::Cost)
        checkNumber(column, 65535u);
}

// An empty field passes and becomes NULL in take(). Signs, spaces and decimal points are refused,
// leading zeros are not.
bool CsvTrainReader::checkNumber(int column, uint32_t largest)
{
    const CsvField &field = reader.field(column);
    uint64_t number = 0;
    for (const char c : field.text) {
        // Compared after each digit, so that number cannot overflow however long the field is.
        // With 65535 as the largest, "65536" passes 6553 and fails at its last digit.
        if (c < '0' || c > '9'
            || (number = number * 10 + static_cast<uint64_t>(c - '0')) > largest) {
            found.add(field.line, column + 1, CsvHeader::heading(*header->fieldOf(column)),
                      QStringLiteral("%1 is not a whole number from 0 to %2")
                          .arg(CsvProblems::quoted(field.text))
                          .arg(largest));
            return false;
        }
    }
    return true;
}

void CsvTrainReader::take(ImportedTrain &train) const
{
    // The caller may pass a record used before; without this, fields that are empty or absent in
    // this row would keep their old values.
    train = ImportedTrain();
    // A row with more fields than the header is refused; its extra fields fill nothing.
    const int fields = std::min(reader.fieldCount(), header->columnCount());
    for (int column = 0; column < fields; ++column) {
        const std::optional<TrainField> field = header->fieldOf(column);
        if (!field)
            continue;
        // An empty number is NULL.
        const bool empty = reader.field(column).text.empty();
        switch (*field) {
        case TrainField::ReportingMark:
            takeText(column, train.reportingMark);
            break;
        case TrainField::RoadNumber:
            if (!empty)
                train.roadNumber = number(column);
            break;
        case TrainField::Type:
            takeText(column, train.type);
            break;
        case TrainField::Cost:
            // The cast cuts nothing off, as check() allows a cost of at most 65535.
            if (!empty)
                train.cost = static_cast<uint16_t>(number(column));
            break;
        case TrainField::Notes:
            takeText(column, train.notes);
            break;
        }
    }
}

void CsvTrainReader::takeText(int column, std::optional<std::string> &value) const
{
    const CsvField &field = reader.field(column);
    // Nothing at all is NULL, as New Record leaves a cell; "" is an empty text.
    if (field.text.empty() && !field.quoted)
        return;
    // Copied, because the field's text is valid only until the next row is read.
    value = std::string(field.text);
    removeFormulaGuard(*value);
}

// An empty field would give 0, so take() asks for a number only where there is text.
uint32_t CsvTrainReader::number(int column) const
{
    // Checked by next(): digits only, in range.
    uint32_t value = 0;
    for (const char c : reader.field(column).text)
        value = value * 10 + static_cast<uint32_t>(c - '0');
    return value;
}

// The apostrophe goes only where CsvWriter finds that the rest needs a guard; before other text it
// belongs to the value. A lone apostrophe guards nothing and stays.
void CsvTrainReader::removeFormulaGuard(std::string &text)
{
    if (text.size() > 1 && text[0] == '\''
        && CsvWriter::needsFormulaGuard(std::string_view(text).substr(1)))
        text.erase(0, 1);
}
