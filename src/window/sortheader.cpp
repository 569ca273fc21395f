#include "sortheader.h"

#include "findsortproxy.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

SortHeader::SortHeader(QTableView *table, FindSortProxy &proxy, QObject *parent)
    : QObject(parent), header(table->horizontalHeader()), proxy(proxy)
{
    // The view sorts its model by the header's indicator, which a click moves; a click no
    // longer selects the column. Unsorted to begin with: the list's own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    // After the view's own connection: the proxy is already sorted as the header says.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &SortHeader::indicatorChanged);
    showSort();
}

void SortHeader::showSort()
{
    column = proxy.sortColumn();
    order = proxy.sortOrder();
    {
        // The proxy is sorted so already.
        const QSignalBlocker blocker(header);
        header->setSortIndicator(column, order);
    }
    header->setSortIndicatorShown(column >= 0);
}

void SortHeader::indicatorChanged(int clicked, Qt::SortOrder now)
{
    // The header only turns the order round; after up and down comes the list's own order.
    if (clicked >= 0 && clicked == column && order == Qt::DescendingOrder
        && now == Qt::AscendingOrder) {
        header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    column = clicked;
    order = now;
    header->setSortIndicatorShown(column >= 0);
}
