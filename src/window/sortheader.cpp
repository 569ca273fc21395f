#include "sortheader.h"

#include "findsortproxy.h"
#include "headerstyle.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

SortHeader::SortHeader(QTableView *table, FindSortProxy &proxy)
    : table(table), header(table->horizontalHeader()), proxy(proxy)
{
    // The header's own: the widget does not own its style.
    auto *style = new HeaderStyle;
    style->setParent(header);
    header->setStyle(style);
    // Before the view's own connection, so that a third click is seen before the view sorts.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &SortHeader::indicatorChanged);
    // The view sorts its model by the header's indicator, which a click moves; a click no
    // longer selects the column. Unsorted to begin with: the list's own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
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
    emit sortChanged(column, order);
}

void SortHeader::sortBy(int wanted, Qt::SortOrder direction)
{
    if (wanted == proxy.sortColumn() && (wanted < 0 || direction == proxy.sortOrder()))
        return;
    choosing = true;
    // The view sorts the proxy when the indicator moves.
    table->sortByColumn(wanted, direction);
    choosing = false;
}

void SortHeader::indicatorChanged(int clicked, Qt::SortOrder now)
{
    // The header only turns the order round; after up and down comes the list's own order.
    // The view is not to sort up once more first: with sorting off it is not told of this
    // change, and turned on again it sorts by the indicator, now no column. Its connection,
    // made anew, is not called for the change under way.
    if (!choosing && clicked >= 0 && clicked == column && order == Qt::DescendingOrder
        && now == Qt::AscendingOrder) {
        table->setSortingEnabled(false);
        {
            const QSignalBlocker blocker(header);
            header->setSortIndicator(-1, Qt::AscendingOrder);
        }
        table->setSortingEnabled(true);
        clicked = -1;
        now = Qt::AscendingOrder;
    }
    column = clicked;
    order = now;
    header->setSortIndicatorShown(column >= 0);
    emit sortChanged(column, order);
}
