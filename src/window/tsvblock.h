#ifndef TSVBLOCK_H
#define TSVBLOCK_H

#include <QString>
#include <QStringList>

#include <vector>

// A block of cells as spreadsheets and the table's Copy put it on the clipboard: rows ended
// by line breaks ("\n" or "\r\n", the last one optional), values separated by tabs, a value
// with a tab, a line break or a quote in double quotes with inner quotes doubled.
class TsvBlock
{
public:
    static std::vector<QStringList> parse(const QString &text);
};

#endif // TSVBLOCK_H
