#ifndef SHOWNROWS_H
#define SHOWNROWS_H

#include <QModelIndex>

#include <vector>

class QAbstractItemModel;
class QAbstractProxyModel;
class QItemSelection;
class QTableView;

// The table's rows and the rows of the data store's list they show, through whatever
// proxies (a filter, a sort) lie between the table and the list's model.
class ShownRows
{
public:
    explicit ShownRows(const QTableView *table);

    // The table's cell for a list row, invalid when the table does not show it.
    QModelIndex shown(int listRow, int column) const;
    int listRow(int shownRow) const;
    // The table's rows with a selected cell, ascending, each once.
    std::vector<int> selectedRows(const QItemSelection &selection) const;
    // The list rows of those, ascending.
    std::vector<int> listRows(const std::vector<int> &shownRows) const;

private:
    QAbstractItemModel *table = nullptr;
    QAbstractItemModel *list = nullptr;
    // From the table's model down to the list's.
    std::vector<QAbstractProxyModel *> proxies;
};

#endif // SHOWNROWS_H
