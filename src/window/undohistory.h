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
class UndoHistory : public QObject
{
    Q_OBJECT

public:
    explicit UndoHistory(QObject *parent = nullptr);
    ~UndoHistory() override;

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
    std::vector<std::unique_ptr<UndoStep>> steps;
    // The steps before it are done, the ones from it on undone.
    size_t done = 0;
};

#endif // UNDOHISTORY_H
