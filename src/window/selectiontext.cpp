/*
 * Turns a selection into tab-separated text in two passes over its ranges: the first finds the
 * bounding rectangle, the second flags the selected cells in it. The text is then written from the
 * flags row by row, so neither the order of the ranges nor an overlap between them changes it.
 * Each value goes through cell, which quotes what would otherwise break the layout of lines and
 * columns.
 */
#include "selectiontext.h"

#include <QAbstractItemModel>
#include <QItemSelection>

#include <algorithm>
#include <vector>

const char SelectionText::cellMimeType[] = "application/x-consistra-cell";

QModelIndex SelectionText::singleCell(const QAbstractItemModel &model,
                                      const QItemSelection &selection)
{
    // The size test comes first, since first() needs a range to return.
    if (selection.size() != 1 || selection.first().width() != 1 || selection.first().height() != 1)
        return QModelIndex();
    const QModelIndex cell = selection.first().topLeft();
    return cell.model() == &model ? cell : QModelIndex();
}

QString SelectionText::of(const QAbstractItemModel &model, const QItemSelection &selection)
{
    if (selection.isEmpty())
        return QString();
    // Ranges, not indexes: a whole table selected is one range, not millions of indexes.
    int top = model.rowCount();
    int bottom = -1;
    int left = model.columnCount();
    int right = -1;
    for (const QItemSelectionRange &range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    if (bottom < top || right < left)
        return QString();
    // Cells at row 1, column 1 and row 2, column 3 give a width of 3 and six flags; their lines
    // are the value and two tabs, then two tabs and the value.
    const int width = right - left + 1;
    // One flag per cell of the rows the selection spans.
    std::vector<bool> selected(static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(width));
    for (const QItemSelectionRange &range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            for (int column = range.left(); column <= range.right(); ++column)
                selected[static_cast<size_t>(row - top) * width + (column - left)] = true;

    QString text;
    for (int row = top; row <= bottom; ++row) {
        const auto first = selected.begin() + static_cast<ptrdiff_t>(row - top) * width;
        if (std::none_of(first, first + width, [](bool cell) { return cell; }))
            continue;
        for (int column = left; column <= right; ++column) {
            if (column > left)
                text += '\t';
            if (*(first + (column - left)))
                text += cell(model.index(row, column).data(Qt::EditRole).toString());
        }
        text += '\n';
    }
    return text;
}

QString SelectionText::cell(const QString &text)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == '\t' || c == '\n' || c == '\r' || c == '"';
    });
    if (plain)
        return text;
    QString quoted = text;
    // Doubled before the outer quotes go on, or those would be doubled too: 5" rail becomes "5""
    // rail".
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}
