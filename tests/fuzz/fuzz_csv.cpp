// libFuzzer target: any bytes, taken as a CSV file, go through the decoding, the reading of
// every row and the taking of its values, as an import does. Every text that comes out must
// be UTF-8 and every field must lie in the text; anything else (a crash, a sanitizer report)
// is a fault.

#include "csvdecoder.h"
#include "csvreader.h"
#include "csvtextstream.h"
#include "csvtrainreader.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void checkText(const std::optional<std::string> &value)
{
    check(!value || CsvDecoder::isValidUtf8(*value));
}

// The reader on its own: each field's text is read in full, so that a view into freed memory
// is caught; a row's fields hold no more than the text, and the lines never go back.
void readFields(std::string text)
{
    CsvReader reader(std::move(text));
    int line = 0;
    while (reader.readRow()) {
        check(reader.fieldCount() > 0 && reader.rowLine() > line);
        line = reader.rowLine();
        size_t bytes = 0;
        for (int i = 0; i < reader.fieldCount(); ++i) {
            const CsvField &field = reader.field(i);
            check(field.line >= line);
            // A copy reads every byte, where a sanitizer sees a freed one.
            bytes += std::string(field.text).size();
        }
        check(bytes <= reader.size());
        check(reader.position() <= reader.size());
    }
}

// Every row's values, and the problems' report, as one text.
std::string readAll(CsvTrainReader &reader)
{
    std::string all;
    ImportedTrain train;
    auto text = [&all](const std::optional<std::string> &value) {
        all += value ? "T" + std::to_string(value->size()) + ":" + *value : std::string("N");
    };
    auto number = [&all](auto value) { all += value ? std::to_string(*value) : "N"; };
    while (reader.next()) {
        if (!reader.problems().isEmpty())
            continue;
        reader.take(train);
        text(train.reportingMark);
        number(train.roadNumber);
        text(train.type);
        number(train.cost);
        text(train.notes);
        all += '\n';
    }
    all += reader.problems().report().toStdString();
    all += std::to_string(reader.notUtf8Line()) + (reader.readAsWindows1252() ? "W" : "U");
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);

    std::string decoded = bytes;
    const CsvDecoder::Result result = CsvDecoder::decode(decoded);
    if (result.content == CsvDecoder::Content::Text)
        check(CsvDecoder::isValidUtf8(decoded));
    check(result.notUtf8Line == 0 || result.encoding == CsvDecoder::Encoding::Windows1252);
    readFields(bytes);
    readFields(decoded);

    CsvTrainReader reader(bytes);
    ImportedTrain train;
    double progress = 0;
    while (reader.next()) {
        check(reader.refusal().isEmpty());
        if (reader.problems().isEmpty()) {
            reader.take(train);
            checkText(train.reportingMark);
            checkText(train.type);
            checkText(train.notes);
        }
        check(reader.progress() >= progress && reader.progress() <= 1.0);
        progress = reader.progress();
    }
    check(reader.refusal().isEmpty() || (reader.rows() == 0 && !reader.problems().isEmpty()));
    check(reader.problems().first().size() <= CsvProblems::described);
    reader.problems().report();
    reader.skippedColumns();

    // Read a few bytes at a time, the same as read at once.
    CsvTrainReader whole(bytes);
    const std::string expected = readAll(whole);
    for (const size_t part : {size_t(1), size_t(3), size_t(64)}) {
        CsvTrainReader inParts(std::make_unique<CsvTextStream>(bytes, part));
        check(readAll(inParts) == expected);
        check(inParts.failure().isEmpty());
    }
    return 0;
}
