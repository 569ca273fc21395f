#ifndef TRAINROWS_H
#define TRAINROWS_H

#include <QAbstractTableModel>
#include <QMetaType>

#include <utility>
#include <vector>

class TrainRecord;

// Runs of rows [first, last], ascending.
using RowRuns = std::vector<std::pair<int, int>>;

// The rows of a train table as a proxy over it reads them: each row's record, read only, and
// two notices of a batch beside Qt's own signals, so that a proxy can follow a batch in one
// pass. Every other view sees a plain table model. A proxy is given its source as this type.
class TrainRows : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TrainRows(QObject *parent = nullptr) : QAbstractTableModel(parent) { }

    // The record shown in row; null outside the rows.
    virtual const TrainRecord *record(int row) const = 0;

signals:
    // Rows removed and inserted in one pass: newRowOfOld[old] is where an old row is now, or
    // -1; rows it does not reach are new. Sent between layoutAboutToBeChanged and
    // layoutChanged, after the model's persistent indexes moved. A layout change without it
    // is an order the rows' records have to be read again for.
    void rowsRenumbered(const std::vector<int> &newRowOfOld);
    // One batch of rows given new values, all written before: sent once, before the
    // dataChanged of each run.
    void rowsChanged(const RowRuns &runs);
};

Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(RowRuns)

#endif // TRAINROWS_H
