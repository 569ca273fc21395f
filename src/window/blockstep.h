#ifndef BLOCKSTEP_H
#define BLOCKSTEP_H

#include "blockwrite.h"
#include "undostep.h"

// Cells written and records added by one command (a paste, a record added again): undo takes
// all of it back and redo makes it again, each only while the file is as the step left it.
class BlockStep : public UndoStep
{
public:
    // column: the table's column to show afterwards.
    BlockStep(QString name, BlockChange change, int column);

    QString name() const override;
    StepPlace undo(DBAccess &db) override;
    StepPlace redo(DBAccess &db) override;

private:
    QString stepName;
    BlockChange change;
    int column;
};

#endif // BLOCKSTEP_H
