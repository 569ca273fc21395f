/*
 * Puts a model tester on a model through a proxy that presents a flat table: the root index has no
 * flags, and a cell has no rows or columns below it.
 */
#include "watchedmodel.h"

Qt::ItemFlags TableShapeProxy::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QIdentityProxyModel::flags(index);
}

int TableShapeProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : QIdentityProxyModel::rowCount(parent);
}

int TableShapeProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : QIdentityProxyModel::columnCount(parent);
}

WatchedModel::WatchedModel(QAbstractItemModel *model) : proxy(std::make_unique<TableShapeProxy>())
{
    // The source is set before the tester exists, so the tester starts on a filled proxy and does
    // not see the reset that setSourceModel causes.
    proxy->setSourceModel(model);
    tester = std::make_unique<QAbstractItemModelTester>(
        proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// The tester goes before the proxy it watches.
WatchedModel::~WatchedModel()
{
    tester.reset();
}
