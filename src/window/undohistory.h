#ifndef UNDOHISTORY_H
#define UNDOHISTORY_H

#include "undostep.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The steps of one open catalogue, in the order they were made. Unlike QUndoStack, a step
// may refuse: the history moves only when the step went through, so a refused or failed
// undo stays available. Steps come in already done; pushing one drops what could be redone.
// The history keeps at most maxSteps steps and about maxBytes of their values: past either
// the oldest steps go, though never the newest one. A step larger than maxBytes by itself
// keeps its values in a temporary file of its own, which goes with the step.
class UndoHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t maxSteps = 100;
    static constexpr size_t maxBytes = size_t(256) << 20;

    explicit UndoHistory(QObject *parent = nullptr);
    ~UndoHistory() override;

    // Other limits than maxSteps and maxBytes, for tests.
    void setLimits(size_t steps, size_t bytes);
    size_t size() const { return steps.size(); }

    void push(std::unique_ptr<UndoStep> step);
    void clear();

    bool canUndo() const;
    bool canRedo() const;
    // The names of the steps that undo and redo would take, empty when there is none.
    QString undoName() const;
    QString redoName() const;

    // Take back the last step done, or make the last one undone again. Exceptions of the
    // step reach the caller with the history as it was.
    StepPlace undo(DBAccess &db);
    StepPlace redo(DBAccess &db);

signals:
    void changed();

private:
    void dropOldest();

    std::vector<std::unique_ptr<UndoStep>> steps;
    size_t stepLimit = maxSteps;
    size_t byteLimit = maxBytes;
    size_t held = 0;
    // The steps before it are done, the ones from it on undone.
    size_t done = 0;
};

#endif // UNDOHISTORY_H
