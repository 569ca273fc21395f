#include "sortheader.h"

#include "findsortproxy.h"
#include "headerstyle.h"
#include "waitcursor.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>

SortHeader::SortHeader(QTableView *table, FindSortProxy &proxy)
    : table(table), header(table->horizontalHeader()), proxy(proxy)
{
    // The header's own: the widget does not own its style.
    auto *style = new HeaderStyle;
    style->setParent(header);
    header->setStyle(style);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &SortHeader::indicatorChanged);
    // A click moves the header's indicator and no longer selects the column. Unsorted to
    // begin with: the list's own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    takeOverSorting();
    showSort();
}

void SortHeader::takeOverSorting()
{
    // The view would sort the model by the indicator itself, out of reach of the wait cursor
    // that a sort of millions of rows needs: this sorts it instead.
    QObject::disconnect(header, SIGNAL(sortIndicatorChanged(int, Qt::SortOrder)), table, nullptr);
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
    const QScopedValueRollback<bool> chosen(choosing, true);
    // The proxy is sorted when the indicator moves, once: the view's sortByColumn would sort
    // it once more itself.
    header->setSortIndicator(wanted, direction);
}

void SortHeader::indicatorChanged(int clicked, Qt::SortOrder now)
{
    const WaitCursor waiting;
    // The header only turns the order round; after up and down comes the list's own order.
    // With sorting off the view is not told of the indicator's change back to no column;
    // turned on again it sorts by it.
    if (!choosing && clicked >= 0 && clicked == column && order == Qt::DescendingOrder
        && now == Qt::AscendingOrder) {
        table->setSortingEnabled(false);
        {
            const QSignalBlocker blocker(header);
            header->setSortIndicator(-1, Qt::AscendingOrder);
        }
        table->setSortingEnabled(true);
        takeOverSorting();
        clicked = -1;
        now = Qt::AscendingOrder;
    } else if (QAbstractItemModel *model = table->model()) {
        model->sort(clicked, now);
    }
    column = clicked;
    order = now;
    header->setSortIndicatorShown(column >= 0);
    emit sortChanged(column, order);
}
