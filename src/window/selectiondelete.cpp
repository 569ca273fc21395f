#include "selectiondelete.h"

#include "dbaccess.h"
#include "deleteprogress.h"
#include "errorbox.h"
#include "shownrows.h"
#include "tablefocus.h"

#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTableView>

#include <algorithm>
#include <vector>

SelectionDelete::SelectionDelete(QTableView *table, QWidget *window) : table(table), window(window)
{
}

void SelectionDelete::run(DBAccess &db)
{
    QItemSelectionModel *selection = table->selectionModel();
    if (!table->model() || !selection || selection->selection().isEmpty())
        return;
    const std::vector<int> asked = ShownRows(table).selectedRows(selection->selection());
    // The question is about these records: one of them is shown while it is asked, the
    // current one if it is among them.
    QModelIndex current = table->currentIndex();
    if (!current.isValid() || !std::binary_search(asked.begin(), asked.end(), current.row())) {
        current = selection->selection().first().topLeft();
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    table->scrollTo(current);
    if (!confirmed(static_cast<int>(asked.size())))
        return;
    // The selection has moved with its records through what other programs committed while
    // the question was open; a record deleted meanwhile has left it.
    const ShownRows rows(table);
    const std::vector<int> shown = rows.selectedRows(selection->selection());
    if (shown.empty())
        return;
    DeleteProgress progress(window, static_cast<int>(shown.size()));
    try {
        db.deleteRecords(rows.listRows(shown), &progress);
    } catch (const DBException &e) {
        progress.close();
        showError(e.getMessage());
        return;
    }
    progress.close();
    // The rows that followed the last deleted one have moved up by as many as went.
    TableFocus(table).toRow(shown.back() - static_cast<int>(shown.size()) + 1);
}

bool SelectionDelete::confirmed(int records)
{
    const QString question = records == 1
        ? QString("Are you sure you want to delete this record?")
        : QString("Are you sure you want to delete these %1 records?").arg(records);
    return QMessageBox::question(window, "Delete?", question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void SelectionDelete::showError(const char *message)
{
    showErrorBox(window, QString::fromUtf8(message));
}
