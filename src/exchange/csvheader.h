#ifndef CSVHEADER_H
#define CSVHEADER_H

#include "traincolumns.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CsvProblems;
class CsvReader;

// The first row of an imported file: which column fills which field. Both the table's
// headings and the file's column names match, whatever their case, spaces and underscores.
class CsvHeader
{
public:
    // Reads the reader's current row; a column named twice or no column that matches is a
    // problem of line 1.
    CsvHeader(const CsvReader &reader, CsvProblems &problems);

    int columnCount() const { return static_cast<int>(fields.size()); }
    // The field that a column fills; none for a column that is skipped.
    std::optional<TrainField> fieldOf(int column) const { return fields[column]; }
    const QString &nameOf(int column) const { return names[column]; }
    // The columns that fill no field, each named for a box.
    QStringList skipped() const;

    // The field a column name stands for. train_id is none of them: the file gives new ids.
    static std::optional<TrainField> match(const QString &name);
    // The table's heading of a field, "Reporting Mark" and so on.
    static QString heading(TrainField field);

private:
    std::vector<std::optional<TrainField>> fields;
    std::vector<QString> names;
};

#endif // CSVHEADER_H
