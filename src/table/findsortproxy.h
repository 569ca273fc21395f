#ifndef FINDSORTPROXY_H
#define FINDSORTPROXY_H

#include "foldedtexts.h"
#include "rowsorter.h"

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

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

    // A column of -1 goes back to the list's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return column; }
    Qt::SortOrder sortOrder() const { return direction; }

    // Shows only the records holding text in one of their cells; an empty text shows all.
    void setFindText(const QString &text);
    QString findText() const { return findString; }
    // True while a find works through the rows in steps.
    bool isFinding() const { return finding; }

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
    RowSorter sorter() const;
    bool matches(int sourceRow) const;
    std::vector<int> listOrSorted() const;
    std::vector<int> filtered(const std::vector<int> &rows) const;
    // Shows exactly rows, moving the persistent indexes with their records.
    void relayout(std::vector<int> rows);
    void remapProxyRows(size_t from);
    void recountCost();
    size_t placeOf(int sourceRow) const;
    void placeInOrder(std::vector<int> rows);
    void dropFromOrder(const std::vector<char> &dropped);
    void showRows(std::vector<int> rows);
    // rows with more placed among them in the order shown.
    std::vector<int> merged(const std::vector<int> &rows, std::vector<int> more) const;
    void hideRow(int sourceRow);
    void moveToPlace(int sourceRow);
    void emitChanged(int first, int last);

    void findStep();
    void restartFind();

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
    // Every model row in the sort's order, kept exact while the rows change; empty unsorted.
    std::vector<int> order;
    std::vector<uint16_t> costs;
    qint64 cost = 0;
    int column = -1;
    Qt::SortOrder direction = Qt::AscendingOrder;

    QString findString;
    std::string needle;
    std::unique_ptr<FoldedTexts> folded;
    bool finding = false;
    std::vector<char> matched;
    int matchedRows = 0;
    QTimer findTimer;

    // Across a layout change of the model: where the persistent indexes were.
    QModelIndexList heldBefore;
    std::vector<int> heldSourceRows;
    std::vector<QPersistentModelIndex> heldSourceIndexes;
    bool renumbered = false;
};

#endif // FINDSORTPROXY_H
