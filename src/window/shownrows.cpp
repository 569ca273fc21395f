/*
 * Translates between the rows a view shows and those of the list beneath by walking the chain of
 * proxy models, collected once in the constructor. The way down to the list runs through the chain
 * forwards, the way up backwards. An object describes the models the view had when it was made.
 */
#include "shownrows.h"

#include <QAbstractProxyModel>
#include <QItemSelection>
#include <QTableView>

#include <algorithm>

ShownRows::ShownRows(const QTableView *view) : table(view->model()), list(view->model())
{
    // The cast gives null for a model that is no proxy and for null itself, so list ends as the
    // innermost source, or null when there is none.
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(list)) {
        proxies.push_back(proxy);
        list = proxy->sourceModel();
    }
}

QModelIndex ShownRows::shown(int listRow, int column) const
{
    if (!list)
        return QModelIndex();
    QModelIndex index = list->index(listRow, column);
    // A filter that hides the row maps it to an invalid index, which ends the walk.
    for (auto proxy = proxies.rbegin(); proxy != proxies.rend() && index.isValid(); ++proxy)
        index = (*proxy)->mapFromSource(index);
    return index;
}

int ShownRows::listRow(int shownRow) const
{
    if (!table)
        return -1;
    QModelIndex index = table->index(shownRow, 0);
    for (QAbstractProxyModel *proxy : proxies)
        index = proxy->mapToSource(index);
    return index.isValid() ? index.row() : -1;
}

std::vector<int> ShownRows::selectedRows(const QItemSelection &selection) const
{
    // By ranges: a whole table selected is one range, not millions of indexes.
    std::vector<int> rows;
    for (const QItemSelectionRange &range : selection)
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    // Ranges side by side repeat rows: 2, 3, 2, 3 is sorted to 2, 2, 3, 3 first, since unique
    // drops only equal neighbours.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<int> ShownRows::listRows(const std::vector<int> &shownRows) const
{
    std::vector<int> rows;
    rows.reserve(shownRows.size());
    if (proxies.empty()) {
        rows = shownRows;
        return rows;
    }
    for (int row : shownRows) {
        const int inList = listRow(row);
        if (inList >= 0)
            rows.push_back(inList);
    }
    // A sorting proxy can give the list rows in another order than the shown ones.
    std::sort(rows.begin(), rows.end());
    return rows;
}
