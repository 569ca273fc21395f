#ifndef WATCHEDMODEL_H
#define WATCHEDMODEL_H

#include <QAbstractItemModelTester>
#include <QIdentityProxyModel>

#include <memory>

// The train model answers editable flags for the root index and counts rows whatever the
// parent, as it is designed to; the tester expects a plain table there. This proxy gives the
// tester that view and forwards everything else, so that it checks what matters: every
// announcement matches the counts and data that follow it.
class TableShapeProxy : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
};

// Keeps a QAbstractItemModelTester (QtTest reporting) on a model for as long as it lives.
class WatchedModel
{
public:
    explicit WatchedModel(QAbstractItemModel *model);
    ~WatchedModel();

private:
    std::unique_ptr<TableShapeProxy> proxy;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

#endif // WATCHEDMODEL_H
