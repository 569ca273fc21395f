#ifndef TRAINTABLEMODEL_H
#define TRAINTABLEMODEL_H

#include <QAbstractTableModel>

class DBAccess;
class TrainRecord;

// Presents the records of one open DBAccess as five editable columns. Holds no data of
// its own: every answer is read from the data store when asked.
class TrainTableModel : public QAbstractTableModel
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

    // Announces the record that the data store has just appended.
    void newRecordAdded();
    // Deletes the record shown in row; a DBException reaches the caller and nothing is
    // announced.
    void removeRecord(int row);

signals:
    // A cell edit could not be written; the record and the cell keep their old value.
    void writeFailed(const QString &message);

private:
    void writeCell(TrainRecord *record, int column, const QVariant &value);

    DBAccess *db;
};

#endif // TRAINTABLEMODEL_H
