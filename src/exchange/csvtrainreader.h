#ifndef CSVTRAINREADER_H
#define CSVTRAINREADER_H

#include "csvdecoder.h"
#include "csvheader.h"
#include "csvproblems.h"
#include "csvreader.h"
#include "csvtextstream.h"
#include "importedtrain.h"

#include <QString>

#include <memory>
#include <string>

// The records of a CSV file, row by row, each checked against what its columns can hold.
// The file is read a part at a time (CsvTextStream).
class CsvTrainReader
{
public:
    explicit CsvTrainReader(std::string bytes);
    explicit CsvTrainReader(std::unique_ptr<CsvTextStream> text);
    // Null, with the reason in error, when the file cannot be read. Reads the file once to
    // learn its encoding; its rows are read by next().
    static std::unique_ptr<CsvTrainReader> fromFile(const QString &path, QString &error);

    // The file was not UTF-8 and was read as Windows-1252.
    bool readAsWindows1252() const
    {
        return text->decoding().encoding == CsvDecoder::Encoding::Windows1252;
    }
    // For a file read as Windows-1252 that holds UTF-8 too, the first line that is not UTF-8;
    // else 0.
    int notUtf8Line() const { return text->decoding().notUtf8Line; }
    // Why the file as a whole is no CSV file ("the file is empty"); empty for one that is.
    // Such a file has a problem and no rows.
    const QString &refusal() const { return refused; }
    // The columns of the first line that fill no field.
    QStringList skippedColumns() const;

    // Reads and checks the next row; false at the end, or where the reading failed. A row
    // with a problem adds it to problems().
    bool next();
    // Why the rows stopped before the file's end ("the file changed while it was read: ...");
    // empty when they did not. Nothing of such a file is to be imported.
    const QString &failure() const { return text->failure(); }
    // The values of the row just read, where it had no problem.
    void take(ImportedTrain &train) const;
    // Rows read so far, the header not counted.
    int rows() const { return rowCount; }
    const CsvProblems &problems() const { return found; }

    // The share of the file read, from 0 to 1.
    double progress() const;

    // Takes away the leading ' that an export puts before a text a spreadsheet would run.
    static void removeFormulaGuard(std::string &text);

private:
    void readHeader();
    void check(int column);
    bool checkNumber(int column, uint32_t largest);
    void takeText(int column, std::optional<std::string> &value) const;
    uint32_t number(int column) const;

    std::unique_ptr<CsvTextStream> text;
    CsvReader reader;
    // Never going back, as read by progress().
    mutable double shown = 0;
    CsvProblems found;
    QString refused;
    std::unique_ptr<CsvHeader> header;
    int rowCount = 0;
};

#endif // CSVTRAINREADER_H
