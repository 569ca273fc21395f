/*
 * Reads the heading row of a CSV file and decides which train field each column fills. The
 * constructor matches each name through match(), which compares names folded to a common form, and
 * records unusable headings in the CsvProblems it is given. names and fields grow together, one
 * entry a column, so one index serves both.
 */
#include "csvheader.h"

#include "csvproblems.h"
#include "csvreader.h"

namespace {

constexpr TrainField allFields[] = {TrainField::ReportingMark, TrainField::RoadNumber,
                                    TrainField::Cost, TrainField::Type, TrainField::Notes};

// Reporting_Mark and "reporting mark" both become reportingmark.
QString folded(const QString &name)
{
    QString key;
    // A zero byte or another control, as some programs leave in a heading, is no letter.
    for (const QChar c : name) {
        if (!c.isSpace() && c != QLatin1Char('_') && c.category() != QChar::Other_Control)
            key += c;
    }
    return key.toCaseFolded();
}

} // namespace

CsvHeader::CsvHeader(const CsvReader &reader, CsvProblems &problems)
{
    const int line = reader.rowLine() > 0 ? reader.rowLine() : 1;
    bool any = false;
    for (int column = 0; column < reader.fieldCount(); ++column) {
        const CsvField &field = reader.field(column);
        names.push_back(QString::fromUtf8(field.text.data(), static_cast<int>(field.text.size())));
        std::optional<TrainField> matched = match(names.back());
        if (matched) {
            // matched holds a value here, so skipped columns do not compare equal. The search
            // stops at the first twin: a third Cost column is reported against the first.
            for (int earlier = 0; earlier < column; ++earlier) {
                if (fields[earlier] == matched) {
                    problems.add(line, column + 1, names.back(),
                                 QStringLiteral("a second %1 column; column %2 is one already")
                                     .arg(heading(*matched))
                                     .arg(earlier + 1));
                    break;
                }
            }
            any = true;
        }
        fields.push_back(matched);
    }
    if (!any)
        problems.add(line,
                     QStringLiteral("no column is named Reporting Mark, Road Number, Cost, Type "
                                    "or Notes"));
}

QStringList CsvHeader::skipped() const
{
    QStringList columns;
    for (int column = 0; column < columnCount(); ++column) {
        if (!fields[column])
            columns.append(names[column].isEmpty()
                               ? QStringLiteral("column %1 (no name)").arg(column + 1)
                               : QLatin1Char('"') + CsvProblems::oneLine(names[column])
                                   + QLatin1Char('"'));
    }
    return columns;
}

std::optional<TrainField> CsvHeader::match(const QString &name)
{
    const QString key = folded(name);
    // Road Number folds to roadnumber, so the shorter road_num needs a test of its own.
    if (key == QLatin1String("roadnum"))
        return TrainField::RoadNumber;
    // The headings are folded as well, so both sides have lost the same characters.
    for (const TrainField field : allFields) {
        if (key == folded(heading(field)))
            return field;
    }
    return std::nullopt;
}

QString CsvHeader::heading(TrainField field)
{
    return QLatin1String(fieldName(field));
}
