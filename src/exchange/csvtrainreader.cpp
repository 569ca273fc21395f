#include "csvtrainreader.h"

#include "csvwriter.h"

#include <QFile>

#include <limits>

namespace {

std::string decoded(std::string bytes, CsvDecoder::Encoding &encoding)
{
    encoding = CsvDecoder::decode(bytes);
    return bytes;
}

// A value as the box quotes it: long ones cut.
QString quoted(const std::string &text)
{
    QString value = QString::fromStdString(text);
    if (value.size() > 40)
        value = value.left(40) + QChar(0x2026);
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

CsvTrainReader::CsvTrainReader(std::string bytes) : reader(decoded(std::move(bytes), encoding))
{
    readHeader();
}

std::unique_ptr<CsvTrainReader> CsvTrainReader::fromFile(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return nullptr;
    }
    std::string bytes;
    const qint64 size = file.size();
    // A file of more than 2 GB is no catalogue, and a 32-bit program could not hold it.
    if (size < 0 || size > std::numeric_limits<int>::max()) {
        error = QStringLiteral("The file is too large.");
        return nullptr;
    }
    bytes.resize(static_cast<size_t>(size));
    if (file.read(bytes.data(), size) != size) {
        error = file.errorString();
        return nullptr;
    }
    return std::make_unique<CsvTrainReader>(std::move(bytes));
}

void CsvTrainReader::readHeader()
{
    reader.readRow();
    header = std::make_unique<CsvHeader>(reader, found);
}

void CsvTrainReader::rewind()
{
    reader.rewind();
    found = CsvProblems();
    rowCount = 0;
    readHeader();
}

double CsvTrainReader::progress() const
{
    return reader.size() == 0 ? 1.0 : double(reader.position()) / double(reader.size());
}

bool CsvTrainReader::next(ImportedTrain &train)
{
    if (!reader.readRow())
        return false;
    ++rowCount;
    train = ImportedTrain();
    const int fields = reader.fieldCount();
    if (fields > header->columnCount()) {
        found.add(reader.rowLine(),
                  QStringLiteral("%1 fields, but the first line names %2 columns")
                      .arg(fields)
                      .arg(header->columnCount()));
        return true;
    }
    for (int column = 0; column < fields; ++column)
        read(column, train);
    if (reader.unclosedQuote())
        found.add(reader.field(fields - 1).line, fields, header->nameOf(fields - 1),
                  QStringLiteral("a quote opens here that the file never closes"));
    return true;
}

bool CsvTrainReader::read(int column, ImportedTrain &train)
{
    const std::optional<TrainField> field = header->fieldOf(column);
    if (!field)
        return true;
    switch (*field) {
    case TrainField::ReportingMark:
        return readText(column, train.reportingMark);
    case TrainField::RoadNumber:
        return readNumber(column, 4294967295u, train.roadNumber);
    case TrainField::Type:
        return readText(column, train.type);
    case TrainField::Cost:
        return readNumber(column, 65535u, train.cost);
    case TrainField::Notes:
        return readText(column, train.notes);
    }
    return true;
}

bool CsvTrainReader::readText(int column, std::optional<std::string> &value)
{
    const CsvField &field = reader.field(column);
    // Nothing at all is NULL, as New Record leaves a cell; "" is an empty text.
    if (field.text.empty() && !field.quoted)
        return true;
    value = field.text;
    removeFormulaGuard(*value);
    return true;
}

template<typename Number>
bool CsvTrainReader::readNumber(int column, uint32_t largest, Number &value)
{
    const CsvField &field = reader.field(column);
    if (field.text.empty())
        return true;
    uint64_t number = 0;
    bool digits = true;
    for (const char c : field.text) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
        if (number > largest) {
            digits = false;
            break;
        }
    }
    if (!digits) {
        const TrainField which = *header->fieldOf(column);
        found.add(field.line, column + 1, CsvHeader::heading(which),
                  QStringLiteral("%1 is not a whole number from 0 to %2")
                      .arg(quoted(field.text))
                      .arg(largest));
        return false;
    }
    value = static_cast<typename Number::value_type>(number);
    return true;
}

void CsvTrainReader::removeFormulaGuard(std::string &text)
{
    if (text.size() > 1 && text[0] == '\''
        && CsvWriter::needsFormulaGuard(std::string_view(text).substr(1)))
        text.erase(0, 1);
}
