#ifndef CHANGERECORDER_H
#define CHANGERECORDER_H

#include "extravalues.h"
#include "rowprints.h"
#include "storedvalues.h"
#include "traincolumns.h"

#include <cstdint>

// Told of each change the user's own commands committed to the file, with the values as the
// file stored them, so that the change can be taken back and made again. Rows come as the
// six columns train_id, Reporting_Mark, Road_Num, Type, Cost, Notes, one after the other.
// Changes that other programs made, and the list following them, are not told.
class ChangeRecorder
{
public:
    enum class Added { NewRecord, Import };

    virtual ~ChangeRecorder() = default;

    // One column of one row: value 0 as it was before, value 1 as written.
    virtual void cellWritten(int32_t id, TrainField field, StoredValues values) = 0;
    virtual void rowsAdded(StoredValues rows, Added how) = 0;
    // The rows of an import, by their prints: ImportWrite::takeBack takes them back.
    virtual void rowsImported(RowPrints rows) = 0;
    // extra: the values of the file's other columns of those rows.
    virtual void rowsDeleted(StoredValues rows, ExtraValues extra) = 0;
};

#endif // CHANGERECORDER_H
