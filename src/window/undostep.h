#ifndef UNDOSTEP_H
#define UNDOSTEP_H

#include <QString>

#include <cstddef>

class DBAccess;

// Where a step left the table: the row in the data store's list and the column to show.
struct StepPlace
{
    int row = -1;
    int column = 0;
};

// One change the user made in this window, already written, that can be taken back and made
// again. Each of undo and redo is one transaction of its own: it throws StepRefused when
// another program's work is in the way and DBException when the file fails, and then the
// file and the list are as they were.
class UndoStep
{
public:
    virtual ~UndoStep() = default;

    // The step as the Edit menu names it after "Undo" or "Redo": "Edit of Notes".
    virtual QString name() const = 0;
    virtual StepPlace undo(DBAccess &db) = 0;
    virtual StepPlace redo(DBAccess &db) = 0;
    // About the memory the step holds, for the history's limit.
    virtual size_t memoryBytes() const { return 256; }
    // Moves the step's values to a file of its own, out of memory, for a step too large for
    // the history; false when the step cannot, or the file could not be written.
    virtual bool keepInFile() { return false; }
};

#endif // UNDOSTEP_H
