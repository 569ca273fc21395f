/*
 * Gives the table the keyboard focus and settles which cell is current. toRow brings its row into
 * range and leaves the rest to toCell; every path ends with the focus on the table, even without a
 * model or rows.
 */
#include "tablefocus.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

TableFocus::TableFocus(QTableView *table) : table(table) { }

void TableFocus::toTable()
{
    // The first cell becomes the current one, without selecting it.
    const QAbstractItemModel *model = table->model();
    if (model && table->selectionModel() && !table->currentIndex().isValid()
        && model->rowCount() > 0)
        table->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::NoUpdate);
    table->setFocus();
}

void TableFocus::toRow(int row)
{
    const QAbstractItemModel *model = table->model();
    if (!model || model->rowCount() == 0) {
        table->setFocus();
        return;
    }
    // Without a current cell column() is -1, raised here to the first column.
    const int column = std::max(table->currentIndex().column(), 0);
    // With 5 rows, row 7 becomes 4 and row -2 becomes 0.
    toCell(std::clamp(row, 0, model->rowCount() - 1), column);
}

void TableFocus::toCell(int row, int column)
{
    const QAbstractItemModel *model = table->model();
    if (model) {
        const QModelIndex cell = model->index(row, column);
        if (cell.isValid()) {
            table->setCurrentIndex(cell);
            table->scrollTo(cell);
        }
    }
    table->setFocus();
}
