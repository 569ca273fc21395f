#ifndef SHOWNROWSPROXY_H
#define SHOWNROWSPROXY_H

#include "rowcosts.h"

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

#include <cstdint>
#include <vector>

class TrainRows;

// Shows chosen rows of a train table, in a chosen order, as a plain table: the rows shown,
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
    const CostSum &shownCost() const;

signals:
    // The records shown, or their cost, changed.
    void shownChanged();

protected:
    // The model whose rows are shown, set as the source; null for none. Nothing is shown yet.
    void useRows(TrainRows *rows);
    TrainRows *trainRows() const { return rows; }
    // The model rows this proxy knows of, and of them those shown, in their order.
    int listRows() const { return static_cast<int>(proxyOf.size()); }
    const std::vector<int> &shownRows() const { return shown; }
    // Where the model's row is shown, or -1.
    int shownAt(int sourceRow) const { return proxyOf[static_cast<size_t>(sourceRow)]; }
    bool isShown(int sourceRow) const { return shownAt(sourceRow) >= 0; }

    // Shows exactly order, of all the model's rows now, telling no view: inside a layout
    // change of the model, which recounts the cost at its end. showAnew also forgets every
    // cost, to be read again when asked for (a reset, an order read again).
    void showOnly(std::vector<int> order);
    void showAnew(std::vector<int> order);
    // Shows exactly order, in one layout change; the hint says whether it is
    // a sort.
    void relayout(std::vector<int> order,
                  QAbstractItemModel::LayoutChangeHint hint = QAbstractItemModel::VerticalSortHint);
    // One row by itself: shown at place, hidden, moved from one place to another.
    void showRow(int sourceRow, size_t place);
    void hideRow(int sourceRow);
    void moveRow(int from, int to);
    // The model's rows first to last changed.
    void emitChanged(int first, int last);
    // The rows shown but those from first to last, in their order.
    std::vector<int> shownOutside(int first, int last) const;
    // Which model rows are shown now.
    std::vector<char> shownMarks() const;
    // Kept in step with the model's rows from now on, after the costs and the indexes added
    // before, until the model is next set.
    void addIndex(RowIndex &index);
    // The model's rows first to last left (hidden already) or came (not shown yet); the
    // indexes follow.
    void shownRemoved(int first, int last);
    void shownInserted(int first, int last);
    // The model's rows were renumbered: the rows shown and the indexes follow; the rows that
    // left are no longer shown, the rows new to the list not yet. Gives those new rows.
    std::vector<int> shownRenumbered(const std::vector<int> &newRowOfOld);
    // The model's rows in runs hold new values, the rows shown where they were: the indexes
    // follow.
    void indexesChanged(const RowRuns &runs);
    void recountCost();

    // Across a layout change of the model: the persistent indexes held by their model rows,
    // which follow a renumbering or their indexes into the model, then set on their rows.
    void holdAcrossLayout();
    void heldFromIndexes();
    void releaseHeld();

private:
    void remapProxyRows(size_t from);

    TrainRows *rows = nullptr;
    // The model's row of each row shown, and the row shown for each model row (-1: hidden).
    std::vector<int> shown;
    std::vector<int> proxyOf;
    // Each model row's cost, and the cost of the rows shown.
    mutable RowCosts costs {proxyOf};
    // Told of every batch of the model's rows, in this order; the costs first.
    std::vector<RowIndex *> indexes;

    QModelIndexList heldBefore;
    std::vector<int> heldSourceRows;
    std::vector<QPersistentModelIndex> heldSourceIndexes;
};

#endif // SHOWNROWSPROXY_H
