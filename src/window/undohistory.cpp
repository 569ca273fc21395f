/*
 * Keeps all steps in one vector with done as the border: undo takes the step just before it, redo
 * the one at it.
 */
#include "undohistory.h"

UndoHistory::UndoHistory(QObject *parent) : QObject(parent) { }

UndoHistory::~UndoHistory() = default;

void UndoHistory::push(std::unique_ptr<UndoStep> step)
{
    // Drops the undone steps: with 5 steps and done at 3, two go, and the new one becomes the
    // fourth with done at 4.
    steps.resize(done);
    steps.push_back(std::move(step));
    done = steps.size();
    emit changed();
}

void UndoHistory::clear()
{
    if (steps.empty())
        return;
    steps.clear();
    done = 0;
    emit changed();
}

bool UndoHistory::canUndo() const
{
    return done > 0;
}

bool UndoHistory::canRedo() const
{
    return done < steps.size();
}

QString UndoHistory::undoName() const
{
    return canUndo() ? steps[done - 1]->name() : QString();
}

QString UndoHistory::redoName() const
{
    return canRedo() ? steps[done]->name() : QString();
}

StepPlace UndoHistory::undo(DBAccess &db)
{
    if (!canUndo())
        return {};
    // Comes before the count changes, so a throw skips both the move and the signal.
    const StepPlace place = steps[done - 1]->undo(db);
    --done;
    emit changed();
    return place;
}

StepPlace UndoHistory::redo(DBAccess &db)
{
    if (!canRedo())
        return {};
    const StepPlace place = steps[done]->redo(db);
    ++done;
    emit changed();
    return place;
}
