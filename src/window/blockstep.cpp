#include "blockstep.h"

#include <utility>

BlockStep::BlockStep(QString name, BlockChange change, int column)
    : stepName(std::move(name)), change(std::move(change)), column(column)
{
}

QString BlockStep::name() const
{
    return stepName;
}

StepPlace BlockStep::undo(DBAccess &db)
{
    return {BlockWrite::undo(db, change), column};
}

StepPlace BlockStep::redo(DBAccess &db)
{
    return {BlockWrite::redo(db, change), column};
}
