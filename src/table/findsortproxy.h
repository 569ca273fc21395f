#ifndef FINDSORTPROXY_H
#define FINDSORTPROXY_H

#include "rowfinder.h"

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

#include <memory>
#include <string>
#include <vector>

class SortedOrder;
class TrainTableModel;

// Shows a train model's records sorted by a column and narrowed to those holding a find
// text, reading the records' own values (never data()) through keys built once. A long find
// runs in steps on the event loop; the next text supersedes it. The rows follow the model:
// rows another program added or changed take their place and show only if they match,
// removed rows leave, while a row the user edited stays where it is until the next sort or
// find. Persistent indexes (selection, current cell, editors) stay on their records.
class FindSortProxy : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit FindSortProxy(QObject *parent = nullptr);
    ~FindSortProxy() override;

    // Only a TrainTableModel, or null.
    void setSourceModel(QAbstractItemModel *model) override;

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
    // The edited row stays where it is until the next sort or find.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // A column of -1 goes back to the list's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // Shows only the records holding text in one of their cells; an empty text shows all.
    void setFindText(const QString &text);
    QString findText() const { return findString; }
    // True while a find works through the rows in steps.
    bool isFinding() const;

    // Shows the model's row even where the find would hide it, until the next find or sort.
    void reveal(int sourceRow);
    // The total cost of the records shown.
    qint64 shownCost() const { return cost; }

signals:
    // The records shown, or their cost, changed.
    void shownChanged();

private:
    void connectSource();
    void rebuild();
    bool matches(int sourceRow) const;
    std::vector<int> filtered(const std::vector<int> &rows) const;
    // Shows exactly rows, moving the persistent indexes with their records.
    void relayout(std::vector<int> rows);
    void remapProxyRows(size_t from);
    void recountCost();
    void showRows(std::vector<int> rows);
    void hideRow(int sourceRow);
    void moveToPlace(int sourceRow);
    void emitChanged(int first, int last);

    void showFound();

    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void sourceLayoutAboutToBeChanged();
    void sourceRowsRenumbered(const std::vector<int> &newRowOfOld);
    void sourceLayoutChanged();
    void sourceAboutToBeReset();
    void sourceReset();

    TrainTableModel *train = nullptr;
    std::vector<QMetaObject::Connection> connections;
    // The model's row of each row shown, and the row shown for each model row (-1: hidden).
    std::vector<int> shown;
    std::vector<int> proxyOf;
    std::unique_ptr<SortedOrder> sorted;
    std::vector<uint16_t> costs;
    qint64 cost = 0;

    QString findString;
    std::unique_ptr<RowFinder> finder;

    // Across a layout change of the model: where the persistent indexes were.
    QModelIndexList heldBefore;
    std::vector<int> heldSourceRows;
    std::vector<QPersistentModelIndex> heldSourceIndexes;
    bool renumbered = false;
    // The model's row that the user is editing through this proxy, or -1.
    int editedRow = -1;
};

#endif // FINDSORTPROXY_H
