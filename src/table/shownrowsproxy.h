#ifndef SHOWNROWSPROXY_H
#define SHOWNROWSPROXY_H

#include "rowcosts.h"

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

#include <cstdint>
#include <vector>

class TrainTableModel;

// Shows chosen rows of a train model, in a chosen order, as a plain table: the rows shown,
// where each model row is shown, and what the rows shown cost. Which rows and in what order
// is for the subclass; this tells the views each change, moving the persistent indexes
// (selection, current cell, editors) with their records.
class ShownRowsProxy : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit ShownRowsProxy(QObject *parent = nullptr);

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;

    // The total cost of the records shown.
    const CostSum &shownCost() const { return costs.total(); }

signals:
    // The records shown, or their cost, changed.
    void shownChanged();

protected:
    // Shows exactly rows, in their order, in one layout change; the hint says whether it is
    // a sort.
    void relayout(std::vector<int> rows,
                  QAbstractItemModel::LayoutChangeHint hint = QAbstractItemModel::VerticalSortHint);
    // One row by itself: shown at place, hidden, moved from one place to another.
    void showRow(int sourceRow, size_t place);
    void hideRow(int sourceRow);
    void moveRow(int from, int to);
    // The model's rows first to last changed.
    void emitChanged(int first, int last);
    void remapProxyRows(size_t from);
    // The rows shown but those from first to last, in their order.
    std::vector<int> shownOutside(int first, int last) const;
    // Which model rows are shown now.
    std::vector<char> shownMarks() const;
    // The model's rows first to last left (hidden already) or came (not shown yet).
    void shownRemoved(int first, int last);
    void shownInserted(int first, int last);
    void recountCost();

    // Across a layout change of the model: the persistent indexes held by their model rows,
    // which follow a renumbering or their indexes into the model, then set on their rows.
    void holdAcrossLayout();
    void renumberHeld(const std::vector<int> &newRowOfOld);
    void heldFromIndexes();
    void releaseHeld();

    TrainTableModel *train = nullptr;
    // The model's row of each row shown, and the row shown for each model row (-1: hidden).
    std::vector<int> shown;
    std::vector<int> proxyOf;
    // Each model row's cost, and the cost of the rows shown.
    RowCosts costs;

private:
    QModelIndexList heldBefore;
    std::vector<int> heldSourceRows;
    std::vector<QPersistentModelIndex> heldSourceIndexes;
};

#endif // SHOWNROWSPROXY_H
