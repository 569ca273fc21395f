#include "findbar.h"

#include "findcount.h"
#include "findfield.h"
#include "sortheader.h"
#include "traintablemodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>

FindBar::FindBar(QLineEdit *field, QLabel *count, QTableView *table, QWidget *window)
    : QObject(window),
      table(table),
      field(std::make_unique<FindField>(field, proxy, window)),
      count(std::make_unique<FindCount>(count, proxy)),
      header(std::make_unique<SortHeader>(table, proxy))
{
    connect(this->field.get(), &FindField::findChanged, this->count.get(), &FindCount::show);
    connect(header.get(), &SortHeader::sortChanged, this, &FindBar::sortChanged);
}

FindBar::~FindBar()
{
    // A table that outlives the proxy lets go of it first.
    if (table && table->model() == &proxy)
        table->setModel(nullptr);
}

void FindBar::setModel(TrainTableModel *trains)
{
    model = trains;
    proxy.setSourceModel(trains);
    table->setModel(trains ? &proxy : nullptr);
    header->showSort();
    count->show();
}

QModelIndex FindBar::recordIndex(const QModelIndex &tableIndex) const
{
    return tableIndex.model() == &proxy ? proxy.mapToSource(tableIndex) : QModelIndex();
}

QModelIndex FindBar::tableIndex(const QModelIndex &recordIndex) const
{
    return proxy.mapFromSource(recordIndex);
}

void FindBar::showRecord(int modelRow)
{
    if (!model)
        return;
    proxy.reveal(modelRow);
    const QModelIndex shown = proxy.mapFromSource(model->index(modelRow, 0));
    table->setCurrentIndex(shown);
    table->scrollTo(shown);
}

void FindBar::sortBy(int column, Qt::SortOrder order)
{
    if (model)
        header->sortBy(column, order);
}
