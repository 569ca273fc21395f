#ifndef FINDBAR_H
#define FINDBAR_H

#include "findsortproxy.h"

#include <QObject>
#include <QPointer>
#include <QTableView>

#include <memory>

class FindCount;
class FindField;
class QLabel;
class QLineEdit;
class SortHeader;
class TrainTableModel;

// The window's table shows the records through a FindSortProxy that this owns, found by the
// find field (FindField, counted by FindCount) and sorted by the header (SortHeader). The
// window's commands ask this for the record that a row of the table shows.
class FindBar : public QObject
{
    Q_OBJECT

public:
    // The widgets stay the window's; Ctrl+F is added to window.
    FindBar(QLineEdit *field, QLabel *count, QTableView *table, QWidget *window);
    ~FindBar() override;

    // Shows the model on the table, sorted and found as the header and the field say; null
    // takes it off the table.
    void setModel(TrainTableModel *model);
    // The model's index of what the table shows at tableIndex, and back.
    QModelIndex recordIndex(const QModelIndex &tableIndex) const;
    QModelIndex tableIndex(const QModelIndex &recordIndex) const;
    // Shows the model's row, even where the find would hide it, and makes it current.
    void showRecord(int modelRow);

    const FindSortProxy &rows() const { return proxy; }
    // Sorts the table as a click on the header does; a column of -1 is the list's own order.
    // Nothing happens while no model is shown.
    void sortBy(int column, Qt::SortOrder order);

signals:
    void sortChanged(int column, Qt::SortOrder order);

private:
    QPointer<QTableView> table;
    TrainTableModel *model = nullptr;
    FindSortProxy proxy;
    // They use the proxy: gone before it.
    std::unique_ptr<FindField> field;
    std::unique_ptr<FindCount> count;
    std::unique_ptr<SortHeader> header;
};

#endif // FINDBAR_H
