#ifndef ROWSSTEP_H
#define ROWSSTEP_H

#include "changerecorder.h"
#include "extravalues.h"
#include "storedvalues.h"
#include "undostep.h"

#include <QString>

#include <functional>
#include <memory>

class StepFile;

// Records added (New Record, an import) or deleted, kept as the file stored them: undo and
// redo take them out or put them back, each time only while the file is as the step left it.
class RowsStep : public UndoStep
{
public:
    enum class Kind { Added, Deleted };

    RowsStep(Kind kind, ChangeRecorder::Added how, StoredValues rows, ExtraValues extra = {});
    ~RowsStep() override;

    QString name() const override;
    StepPlace undo(DBAccess &db) override;
    StepPlace redo(DBAccess &db) override;
    size_t memoryBytes() const override
    {
        return sizeof(*this) + rows.memoryBytes() + extra.values.memoryBytes();
    }
    bool keepInFile() override;
    // The temporary file the values are kept in, empty while they are in memory.
    QString fileName() const;
    // The values have left memory for that file; waits until they are written.
    bool valuesWritten() const;

private:
    StepPlace putBack(DBAccess &db);
    StepPlace takeOut(DBAccess &db);
    // The values to write with: in memory, or read back from the file for the time of it.
    void withValues(const std::function<void(const StoredValues &, const ExtraValues &)> &work);

    Kind kind;
    ChangeRecorder::Added how;
    // Kept for the name once the values are in the file.
    size_t rowCount;
    StoredValues rows;
    ExtraValues extra;
    std::unique_ptr<StepFile> file;
};

#endif // ROWSSTEP_H
