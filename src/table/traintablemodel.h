#ifndef TRAINTABLEMODEL_H
#define TRAINTABLEMODEL_H

#include "dbaccess.h"
#include "listchanges.h"

#include <QAbstractTableModel>

class TrainRecord;

// Presents the records of one open DBAccess as five editable columns. Holds no data of
// its own: every answer is read from the data store when asked. The rows are the data
// store's list, which changes only under an announcement of this model; other programs'
// commits reach it through follow.
class TrainTableModel : public QAbstractTableModel, private FollowListener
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

    // The record shown in row, or null; for proxies and exporters that read many records.
    const TrainRecord *record(int row) const;

    // Announces the record that the data store has just appended.
    void newRecordAdded();
    // Deletes the record shown in row; a DBException reaches the caller and nothing is
    // announced.
    void removeRecord(int row);
    // Shows what other programs committed since the last read, announcing exactly the rows
    // removed, changed and added. True when the file had changed. A file that cannot be
    // read just now keeps the rows as they are, and the next follow tries again.
    bool follow();
    // One bounded step of the same, for a window that stays responsive meanwhile; the rows
    // change only in the step that ends with Followed.
    FollowStatus followStep();
    // Why following failed, when a step ended with Failed.
    QString followFailure() const;
    // True while a follow announces its changes.
    bool isFollowing() const;

signals:
    // A cell edit could not be written; the record and the cell keep their old value.
    void writeFailed(const QString &message);
    // A follow read what other programs committed, visible in the rows or not (a value no
    // record can hold, as in a cost beyond 16 bits).
    void followed();
    // Rows another program removed or added in one pass: newRowOfOld[old] is the row's new
    // place, -1 when it left. Sent after the persistent indexes moved, before layoutChanged.
    void rowsRenumbered(const std::vector<int> &newRowOfOld);

private:
    void aboutToRemove(int first, int last) override;
    void removed() override;
    void aboutToRemoveScattered() override;
    void removedScattered(const std::vector<int> &newRow) override;
    void changed(int first, int last) override;
    void aboutToAppend(int first, int last) override;
    void appended() override;

    void writeCell(TrainRecord *record, int column, const QVariant &value);

    DBAccess *db;
    bool following = false;
};

#endif // TRAINTABLEMODEL_H
