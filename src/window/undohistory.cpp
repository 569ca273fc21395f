#include "undohistory.h"

#include <algorithm>
#include <cstddef>

UndoHistory::UndoHistory(QObject *parent) : QObject(parent) { }

UndoHistory::~UndoHistory() = default;

void UndoHistory::setLimits(size_t stepCount, size_t bytes)
{
    stepLimit = std::max<size_t>(stepCount, 1);
    byteLimit = bytes;
    dropOldest();
    emit changed();
}

void UndoHistory::push(std::unique_ptr<UndoStep> step)
{
    for (size_t redone = done; redone < steps.size(); ++redone)
        held -= steps[redone]->memoryBytes();
    steps.resize(done);
    // A step too large for the limit on its own keeps its values in a file instead; where
    // that fails it stays in memory, the newest step, as before.
    if (step->memoryBytes() > byteLimit)
        step->keepInFile();
    held += step->memoryBytes();
    steps.push_back(std::move(step));
    done = steps.size();
    dropOldest();
    emit changed();
}

void UndoHistory::dropOldest()
{
    size_t dropped = 0;
    // Only steps done go: the ones undone are what redo would make again, in their order.
    while (dropped < done && steps.size() - dropped > 1
           && (steps.size() - dropped > stepLimit || held > byteLimit)) {
        held -= steps[dropped]->memoryBytes();
        ++dropped;
    }
    if (dropped == 0)
        return;
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(dropped));
    done -= dropped;
}

void UndoHistory::clear()
{
    if (steps.empty())
        return;
    steps.clear();
    done = 0;
    held = 0;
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
