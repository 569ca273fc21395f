/*
 * Undoes and redoes a cell edit through one call to the data store, which is given both stored
 * values and told by index which to replace and which to write.
 */
#include "cellstep.h"

#include "dbaccess.h"

#include <utility>

namespace {

int columnOf(TrainField field)
{
    for (int column = 0; column < TrainColumnCount; ++column)
        if (fieldOfColumn(column) == field)
            return column;
    // A field that no column shows falls back to the first column.
    return 0;
}

} // namespace

CellStep::CellStep(int32_t id, TrainField field, StoredValues values)
    : id(id), field(field), values(std::move(values))
{
}

QString CellStep::name() const
{
    return QStringLiteral("Edit of ") + QLatin1String(fieldName(field));
}

StepPlace CellStep::undo(DBAccess &db)
{
    return write(db, 1, 0);
}

StepPlace CellStep::redo(DBAccess &db)
{
    return write(db, 0, 1);
}

StepPlace CellStep::write(DBAccess &db, size_t from, size_t to)
{
    return {db.restoreCell(id, field, values, from, to), columnOf(field)};
}
