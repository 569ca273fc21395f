#ifndef BLOCKSTEP_H
#define BLOCKSTEP_H

#include "blockchange.h"
#include "undostep.h"

#include <functional>
#include <memory>

class StepFile;

// Cells written and records added by one command (a paste, a record added again): undo takes
// all of it back and redo makes it again, each only while the file is as the step left it.
class BlockStep : public UndoStep
{
public:
    // column: the table's column to show afterwards.
    BlockStep(QString name, BlockChange change, int column);
    ~BlockStep() override;

    QString name() const override;
    StepPlace undo(DBAccess &db) override;
    StepPlace redo(DBAccess &db) override;
    size_t memoryBytes() const override;
    bool keepInFile() override;
    // The temporary file the values are kept in, empty while they are in memory.
    QString fileName() const;

private:
    // The change with its values, read back from the file for the time of it if kept there.
    int withChange(const std::function<int(const BlockChange &)> &work);

    QString stepName;
    BlockChange change;
    int column;
    std::unique_ptr<StepFile> file;
};

#endif // BLOCKSTEP_H
