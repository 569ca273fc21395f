#ifndef IMPORTSTEP_H
#define IMPORTSTEP_H

#include "rowprints.h"
#include "storedvalues.h"
#include "undostep.h"

// The records of an import. Until its first undo it keeps only each row's train_id and
// print; the undo deletes the rows while each is as the import left it and keeps them as
// stored, which redo puts back and later undos take out again, as for any added rows.
class ImportStep : public UndoStep
{
public:
    explicit ImportStep(RowPrints rows);

    QString name() const override;
    StepPlace undo(DBAccess &db) override;
    StepPlace redo(DBAccess &db) override;
    size_t memoryBytes() const override
    {
        return sizeof(*this) + prints.memoryBytes() + values.memoryBytes();
    }

private:
    RowPrints prints;
    // The rows as stored, once taken back.
    StoredValues values;
    size_t count;
};

#endif // IMPORTSTEP_H
