#ifndef ROWSSTEP_H
#define ROWSSTEP_H

#include "changerecorder.h"
#include "storedvalues.h"
#include "undostep.h"

// Records added (New Record, an import) or deleted, kept as the file stored them: undo and
// redo take them out or put them back, each time only while the file is as the step left it.
class RowsStep : public UndoStep
{
public:
    enum class Kind { Added, Deleted };

    RowsStep(Kind kind, ChangeRecorder::Added how, StoredValues rows, ExtraValues extra = {});

    QString name() const override;
    StepPlace undo(DBAccess &db) override;
    StepPlace redo(DBAccess &db) override;
    size_t memoryBytes() const override
    {
        return sizeof(*this) + rows.memoryBytes() + extra.values.memoryBytes();
    }

private:
    StepPlace putBack(DBAccess &db);
    StepPlace takeOut(DBAccess &db);

    Kind kind;
    ChangeRecorder::Added how;
    StoredValues rows;
    ExtraValues extra;
};

#endif // ROWSSTEP_H
