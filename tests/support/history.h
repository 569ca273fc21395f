#ifndef HISTORY_H
#define HISTORY_H

#include "changerecorder.h"
#include "undohistory.h"

// The user's steps as the window's Undo keeps them.
class History : public ChangeRecorder
{
public:
    void cellWritten(int32_t id, TrainField field, StoredValues values) override;
    void rowsAdded(StoredValues rows, Added how) override;
    void rowsImported(RowPrints rows) override;
    void rowsDeleted(StoredValues rows, ExtraValues extra) override;

    UndoHistory steps;
};

#endif // HISTORY_H
