#ifndef CSVWRITER_H
#define CSVWRITER_H

#include "csvblock.h"

#include <QString>

#include <cstdint>
#include <string_view>

class QSaveFile;

// Writes CSV as RFC 4180 says, for spreadsheets: UTF-8 with a byte-order mark, CRLF line
// ends, commas, quotes where a field needs them. Through a QSaveFile, so that a failure
// never leaves half a file under the chosen name: nothing is there until commit().
class CsvWriter
{
public:
    // The file is opened by the writer; it stays the caller's.
    explicit CsvWriter(QSaveFile &file);
    ~CsvWriter();

    CsvWriter(const CsvWriter &) = delete;
    CsvWriter &operator=(const CsvWriter &) = delete;

    // Opens the file and writes the byte-order mark; false on failure (errorString).
    bool open();

    // One field of the current row each.
    void addNull();
    // A text, guarded against a spreadsheet's formulas and quoted where needed.
    void addText(std::string_view text);
    void addNumber(int64_t number);
    void endRow();
    // A whole row of fields already encoded, without its line end.
    void addRow(std::string_view fields);
    // Where the fields of the current row may be encoded straight, commas and all, before
    // its endRow().
    CsvBlock &rowBytes() { return buffer; }

    // Writes what is left and puts the file under its name; false on any failure since open.
    bool commit();
    QString errorString() const;

    // A spreadsheet would run the text: it begins with =, +, -, @, a tab or a carriage
    // return, after any quotes a guard of its own would have added.
    static bool needsFormulaGuard(std::string_view text);

private:
    void separate();
    void flush();

    QSaveFile &file;
    CsvBlock buffer;
    bool rowStarted = false;
    bool failed = false;
    QString error;
};

#endif // CSVWRITER_H
