#ifndef TRAINTABLEMODEL_H
#define TRAINTABLEMODEL_H

#include "dbaccess.h"
#include "recordlistlistener.h"
#include "totals.h"
#include "trainrows.h"

#include <QMetaType>

#include <utility>
#include <vector>

class TrainRecord;

// Presents the records of one open DBAccess as five editable columns. Holds no data of
// its own: every answer is read from the data store when asked. The data store announces
// every change of its list to this model, which tells the views before and after it, and
// the proxies of each batch once.
class TrainTableModel : public TrainRows, private RecordListListener
{
    Q_OBJECT

public:
    // The data store is borrowed and must outlive the model.
    TrainTableModel(DBAccess *db, QObject *parent);
    ~TrainTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The record shown in row, for proxies and exporters; null outside the rows.
    const TrainRecord *record(int row) const override;
    // Deletes the record shown in row; a DBException reaches the caller and nothing changes.
    void removeRecord(int row);
    // Shows what other programs committed since the last read, all steps at once. True when
    // the file had changed. A file that cannot be read just now keeps the rows as they are.
    bool follow();
    // One bounded step of the same, for a window that stays responsive meanwhile; the rows
    // change only in the step that ends with Followed.
    FollowStatus followStep();
    // Why following failed, when a step ended with Failed.
    QString followFailure() const;
    // It failed because reading the file took too long.
    bool followTooSlow() const;

signals:
    // A cell edit could not be written; the record and the cell keep their old value.
    void writeFailed(const QString &message);
    // A follow read what other programs committed, visible in the rows or not.
    void followed();
    // The file's count and cost after a command or a follow; unknown figures say so.
    void totalsChanged(const Totals &totals);

private:
    void aboutToInsert(int first, int last) override;
    void inserted() override;
    void aboutToRemove(int first, int last) override;
    void removed() override;
    void aboutToRenumber() override;
    void renumbered(const std::vector<int> &newRowOfOld) override;
    void changed(const std::vector<std::pair<int, int>> &runs) override;
    void aboutToReset() override;
    void reset() override;
    void totalsUpdated(const Totals &totals) override;

    void writeCell(TrainRecord *record, int column, const QVariant &value);

    DBAccess *db;
};

Q_DECLARE_METATYPE(Totals)

#endif // TRAINTABLEMODEL_H
