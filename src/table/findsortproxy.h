#ifndef FINDSORTPROXY_H
#define FINDSORTPROXY_H

#include "ownrows.h"
#include "rowfinder.h"

#include "shownrowsproxy.h"
#include "trainrows.h"

#include <QPersistentModelIndex>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SortedOrder;

// Shows a train table's records sorted by a column and narrowed to those holding a find
// text, reading the records' own values (never data()) through keys built once. A long find
// runs in steps on the event loop; the next text supersedes it. The rows follow the model:
// rows another program added or changed take their place and show only if they match,
// removed rows leave, while a row the user edited stays where it is until the next sort or
// find. Persistent indexes (selection, current cell, editors) stay on their records.
class FindSortProxy : public ShownRowsProxy
{
    Q_OBJECT

public:
    explicit FindSortProxy(QObject *parent = nullptr);
    ~FindSortProxy() override;

    // The rows of a train table, whose records are read, or null.
    void setSourceModel(TrainRows *rows);
    // Any model given by its plain type (also a train table's, so given) has no records this
    // can read: it is refused with a warning, and no row is shown.
    void setSourceModel(QAbstractItemModel *model) override;

    // The edited row stays where it is until the next sort or find.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // A column of -1 goes back to the list's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return column; }
    Qt::SortOrder sortOrder() const { return direction; }

    // Shows only the records holding text in one of their cells; an empty text shows all.
    void setFindText(const QString &text);
    QString findText() const { return findString; }
    // True while a find works through the rows in steps.
    bool isFinding() const;
    // Rows a find searches at a time (a test takes few, to see a find under way).
    void setFindStepRows(int rows);

    // Shows the model's row even where the find would hide it, until the next find or sort.
    void reveal(int sourceRow);

private:
    void connectSource();
    void rebuild();
    bool matches(int sourceRow) const;
    std::vector<int> filtered(std::vector<int> rows) const;
    // Of rows, those holding the find text.
    std::vector<int> matching(std::vector<int> rows) const;
    void showRows(const std::vector<int> &rows);
    // The model's rows in order that are to show: of those batch marks, the ones that
    // match; of the others, those visible marks. The user's own rows as keptIn puts them.
    std::vector<int> walked(const std::vector<char> &batch, const std::vector<char> &visible) const;
    // A few rows placed again one by one, each searched among rows already in place.
    void placeFew(const std::vector<int> &rows);
    bool isOwn(int row) const { return own.contains(row); }

    void showFound();

    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void sourceRowsChanged(const RowRuns &runs);
    void sourceLayoutAboutToBeChanged();
    void sourceRowsRenumbered(const std::vector<int> &newRowOfOld);
    void sourceLayoutChanged();
    void sourceAboutToBeReset();
    void sourceReset();

    std::vector<QMetaObject::Connection> connections;
    std::unique_ptr<SortedOrder> sorted;
    int column = -1;
    Qt::SortOrder direction = Qt::AscendingOrder;

    QString findString;
    std::unique_ptr<RowFinder> finder;

    // Across a layout change of the model: whether it came as a renumbering.
    bool renumbered = false;
    // The model's row that the user is editing through this proxy, or -1.
    int editedRow = -1;
    // Rows shown by the user's own edit or New Record, kept until the next sort or find.
    OwnRows own;
    int findStepRows = 0;
};

#endif // FINDSORTPROXY_H
