#include "undocommands.h"

#include "dbexception.h"
#include "steprefused.h"
#include "tablefocus.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QMessageBox>
#include <QTableView>

#include <vector>

UndoCommands::UndoCommands(QAction *undoAction, QAction *redoAction, QTableView *table,
                           QWidget *window)
    : QObject(window), undoAction(undoAction), redoAction(redoAction), table(table), window(window)
{
    connect(undoAction, &QAction::triggered, this, &UndoCommands::undo);
    connect(redoAction, &QAction::triggered, this, &UndoCommands::redo);
    connect(&steps, &UndoHistory::changed, this, &UndoCommands::showActions);
    showActions();
}

void UndoCommands::setCatalogue(DBAccess *catalogue)
{
    db = catalogue;
    steps.clear();
    showActions();
}

void UndoCommands::push(std::unique_ptr<UndoStep> step)
{
    if (db)
        steps.push(std::move(step));
}

void UndoCommands::undo()
{
    run(&UndoHistory::undo, "Undo");
}

void UndoCommands::redo()
{
    run(&UndoHistory::redo, "Redo");
}

void UndoCommands::run(StepPlace (UndoHistory::*step)(DBAccess &), const QString &title)
{
    if (!db)
        return;
    try {
        showPlace((steps.*step)(*db));
    } catch (const StepRefused &refused) {
        QMessageBox::warning(window, "Can't " + title, QString::fromUtf8(refused.getMessage()));
    } catch (const DBException &e) {
        QMessageBox::critical(window, "ERROR", QString::fromUtf8(e.getMessage()), QMessageBox::Ok,
                              QMessageBox::NoButton);
    }
}

void UndoCommands::showActions()
{
    const bool open = db != nullptr;
    undoAction->setEnabled(open && steps.canUndo());
    redoAction->setEnabled(open && steps.canRedo());
    undoAction->setText(steps.canUndo() ? "Undo " + steps.undoName() : QString("Undo"));
    redoAction->setText(steps.canRedo() ? "Redo " + steps.redoName() : QString("Redo"));
}

void UndoCommands::showPlace(const StepPlace &place)
{
    TableFocus focus(table);
    QAbstractItemModel *shown = table->model();
    if (place.row < 0 || !shown) {
        focus.toTable();
        return;
    }
    // The table may show the records through proxies (a filter, a sort): the step's row is
    // one of the list's, at the bottom of that chain.
    std::vector<QAbstractProxyModel *> proxies;
    QAbstractItemModel *list = shown;
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(list)) {
        proxies.push_back(proxy);
        list = proxy->sourceModel();
    }
    QModelIndex index = list ? list->index(place.row, place.column) : QModelIndex();
    for (auto proxy = proxies.rbegin(); proxy != proxies.rend() && index.isValid(); ++proxy)
        index = (*proxy)->mapFromSource(index);
    if (index.isValid())
        focus.toCell(index.row(), index.column());
    else
        focus.toTable();
}
