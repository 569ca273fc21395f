#ifndef SELECTIONTEXT_H
#define SELECTIONTEXT_H

#include <QModelIndex>
#include <QString>

class QAbstractItemModel;
class QItemSelection;

// The selected cells as spreadsheets paste them: one line per row that has a selected cell,
// the columns from the selection's leftmost to its rightmost separated by tabs, cells outside
// the selection left empty so that the columns stay in line.
class SelectionText
{
public:
    // Beside the text of one copied cell, which holds its value alone: a paste into the table
    // takes that whole, tabs and line breaks included, as one value.
    static const char cellMimeType[];

    static QString of(const QAbstractItemModel &model, const QItemSelection &selection);
    // The one cell a selection holds; invalid for none or more.
    static QModelIndex singleCell(const QAbstractItemModel &model, const QItemSelection &selection);

    // A cell as a spreadsheet reads it back: in double quotes, inner ones doubled, when it
    // holds a tab, a line break or a quote.
    static QString cell(const QString &text);
};

#endif // SELECTIONTEXT_H
