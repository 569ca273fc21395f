/*
 * Takes an import's rows out of the database and puts them back, switching from prints to stored
 * values at the first undo.
 */
#include "importstep.h"

#include "dbaccess.h"

#include <utility>

// Counted apart from prints, which the first undo empties while name still needs the number.
ImportStep::ImportStep(RowPrints rows) : prints(std::move(rows)), count(prints.size()) { }

QString ImportStep::name() const
{
    return count == 1 ? QString("Import of 1 Record")
                      : QString("Import of %1 Records").arg(static_cast<qulonglong>(count));
}

StepPlace ImportStep::undo(DBAccess &db)
{
    if (values.size() > 0)
        return {db.removeStored(values), 0};
    StoredValues taken;
    const int row = db.importWrite().takeBack(prints, taken);
    values = std::move(taken);
    prints = RowPrints();
    return {row, 0};
}

StepPlace ImportStep::redo(DBAccess &db)
{
    // The first record put back.
    return {db.putBack(values), 0};
}
