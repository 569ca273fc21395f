// libFuzzer target: any bytes, taken as a CSV file, go through the decoding, the reading of
// every row and the taking of its values, as an import does. Every text that comes out must
// be UTF-8 and every field must lie in the text; anything else (a crash, a sanitizer report)
// is a fault.

#include "csvdecoder.h"
#include "csvreader.h"
#include "csvtrainreader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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
    return 0;
}
