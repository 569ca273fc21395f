/*
 * Ties the Undo and Redo actions to the history of the open catalogue. The catalogue reports
 * committed changes through the recorder methods, which wrap each one in a step and push it.
 * Either action goes through run(), which lets the history take the step and then moves the table
 * to the place it returns. Each change of the history refreshes the actions.
 */
#include "undocommands.h"

#include "cellstep.h"
#include "dbaccess.h"
#include "errorbox.h"
#include "importstep.h"
#include "rowsstep.h"
#include "shownrows.h"
#include "steprefused.h"
#include "tablefocus.h"

#include <QAction>
#include <QMessageBox>
#include <QTableView>

UndoCommands::UndoCommands(QAction *undoAction, QAction *redoAction, QTableView *table,
                           QWidget *window)
    : QObject(window), undoAction(undoAction), redoAction(redoAction), table(table), window(window)
{
    connect(undoAction, &QAction::triggered, this, &UndoCommands::undo);
    connect(redoAction, &QAction::triggered, this, &UndoCommands::redo);
    connect(&steps, &UndoHistory::changed, this, &UndoCommands::showActions);
    // The history has not signalled anything yet, so the first state is set by hand.
    showActions();
}

void UndoCommands::setCatalogue(DBAccess *catalogue)
{
    // The former catalogue must still exist here, as it is told to stop reporting.
    if (db)
        db->setRecorder(nullptr);
    db = catalogue;
    if (db)
        db->setRecorder(this);
    steps.clear();
    // Clearing an empty history emits nothing, yet the actions also depend on whether a catalogue
    // is open.
    showActions();
}

void UndoCommands::push(std::unique_ptr<UndoStep> step)
{
    // With no catalogue the step is simply destroyed.
    if (db)
        steps.push(std::move(step));
}

void UndoCommands::cellWritten(int32_t id, TrainField field, StoredValues values)
{
    push(std::make_unique<CellStep>(id, field, std::move(values)));
}

void UndoCommands::rowsAdded(StoredValues rows, Added how)
{
    push(std::make_unique<RowsStep>(RowsStep::Kind::Added, how, std::move(rows)));
}

void UndoCommands::rowsImported(RowPrints rows)
{
    push(std::make_unique<ImportStep>(std::move(rows)));
}

void UndoCommands::rowsDeleted(StoredValues rows, ExtraValues extra)
{
    push(std::make_unique<RowsStep>(RowsStep::Kind::Deleted, Added::NewRecord, std::move(rows),
                                    std::move(extra)));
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
        // When the step throws, the history has not moved and the table's current cell is not
        // changed from here.
        showPlace((steps.*step)(*db));
    } catch (const StepRefused &refused) {
        QMessageBox::warning(window, "Can't " + title, QString::fromUtf8(refused.getMessage()));
    } catch (const DBException &e) {
        showErrorBox(window, QString::fromUtf8(e.getMessage()));
    }
}

void UndoCommands::showActions()
{
    const bool open = db != nullptr;
    undoAction->setEnabled(open && steps.canUndo());
    redoAction->setEnabled(open && steps.canRedo());
    // A step named "Edit of Notes" gives "&Undo Edit of Notes".
    undoAction->setText(steps.canUndo() ? "&Undo " + steps.undoName() : QString("&Undo"));
    redoAction->setText(steps.canRedo() ? "&Redo " + steps.redoName() : QString("&Redo"));
}

void UndoCommands::showPlace(const StepPlace &place)
{
    TableFocus focus(table);
    // The step's row counts in the data store's list, so it is translated to the table's rows;
    // where that gives no valid cell, the table just takes the focus.
    const QModelIndex shown = ShownRows(table).shown(place.row, place.column);
    if (shown.isValid())
        focus.toCell(shown.row(), shown.column());
    else
        focus.toTable();
}
