#ifndef SORTHEADER_H
#define SORTHEADER_H

#include <QObject>

class FindSortProxy;
class QHeaderView;
class QTableView;

// The table's header sorts the proxy: a click on a column sorts by it, the next click
// reverses the order, a third goes back to the list's own order. The arrow shows the order.
// The wait cursor shows while the table is sorted, however the sort ends.
class SortHeader : public QObject
{
    Q_OBJECT

public:
    SortHeader(QTableView *table, FindSortProxy &proxy);

    // The arrow as the proxy is sorted, after the proxy has a new model.
    void showSort();
    // Sorts as clicks on the header would; a column of -1 is the list's own order.
    void sortBy(int column, Qt::SortOrder order);

signals:
    void sortChanged(int column, Qt::SortOrder order);

private:
    void takeOverSorting();
    // Sorts the model by the indicator, under the wait cursor.
    void indicatorChanged(int column, Qt::SortOrder order);

    QTableView *table;
    QHeaderView *header;
    const FindSortProxy &proxy;
    // The order the header showed before its last change.
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    // Set while sortBy moves the indicator, which is then no click.
    bool choosing = false;
};

#endif // SORTHEADER_H
