#include "tsvblock.h"

std::vector<QStringList> TsvBlock::parse(const QString &text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString value;
    const int size = text.size();
    int at = 0;
    // At the start of a value; a quote there opens a quoted one.
    bool valueStart = true;
    while (at < size) {
        const QChar c = text.at(at);
        if (valueStart && c == '"') {
            // Up to the quote that is not doubled; what follows it up to the next tab or
            // line break stays, as a spreadsheet keeps it.
            ++at;
            while (at < size) {
                if (text.at(at) == '"') {
                    if (at + 1 < size && text.at(at + 1) == '"') {
                        value += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text.at(at++);
            }
            valueStart = false;
            continue;
        }
        valueStart = false;
        if (c == '\t') {
            row << value;
            value.clear();
            valueStart = true;
            ++at;
        } else if (c == '\n' || (c == '\r' && at + 1 < size && text.at(at + 1) == '\n')) {
            row << value;
            value.clear();
            rows.push_back(row);
            row.clear();
            valueStart = true;
            at += c == '\r' ? 2 : 1;
        } else {
            value += c;
            ++at;
        }
    }
    // A last row without its line break.
    if (!valueStart || !row.isEmpty()) {
        row << value;
        rows.push_back(row);
    }
    return rows;
}
