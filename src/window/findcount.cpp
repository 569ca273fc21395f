/*
 * Writes the find's result to a label whenever the proxy reports a change, with the totals read
 * afresh each time.
 */
#include "findcount.h"

#include "findsortproxy.h"

#include <QLabel>

FindCount::FindCount(QLabel *count, const FindSortProxy &proxy) : count(count), proxy(proxy)
{
    connect(&proxy, &FindSortProxy::shownChanged, this, &FindCount::show);
}

void FindCount::show()
{
    const QAbstractItemModel *model = proxy.sourceModel();
    if (proxy.findText().isEmpty() || !model) {
        count->clear();
        return;
    }
    // Leaves the previous count standing until the find is through.
    if (proxy.isFinding())
        return;
    count->setText(QString("%1 of %2 records, $%3")
                       .arg(proxy.rowCount())
                       .arg(model->rowCount())
                       .arg(QString::fromStdString(proxy.shownCost().text())));
}
