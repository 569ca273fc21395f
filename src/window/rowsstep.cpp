/*
 * Undo and redo share two mirrored moves: for deleted records undo puts the kept rows back and
 * redo takes them out, for added ones the reverse. Both hand the same kept rows and extra values
 * to the DBAccess.
 */
#include "rowsstep.h"

#include "dbaccess.h"
#include "stepwriter.h"

#include <utility>

RowsStep::RowsStep(Kind kind, ChangeRecorder::Added how, StoredValues rows, ExtraValues extra)
    : kind(kind), how(how), rows(std::move(rows)), extra(std::move(extra))
{
}

QString RowsStep::name() const
{
    // The values lie one after another, rowColumns to a record, so the division counts the
    // records.
    const auto count = static_cast<qulonglong>(rows.size() / StepWriter::rowColumns);
    const QString records = count == 1 ? QString("1 Record") : QString("%1 Records").arg(count);
    if (kind == Kind::Deleted)
        return "Delete of " + records;
    if (how == ChangeRecorder::Added::Import)
        return "Import of " + records;
    return "New Record";
}

StepPlace RowsStep::undo(DBAccess &db)
{
    return kind == Kind::Deleted ? putBack(db) : takeOut(db);
}

StepPlace RowsStep::redo(DBAccess &db)
{
    return kind == Kind::Deleted ? takeOut(db) : putBack(db);
}

StepPlace RowsStep::putBack(DBAccess &db)
{
    // The first record put back.
    return {db.putBack(rows, extra), 0};
}

StepPlace RowsStep::takeOut(DBAccess &db)
{
    // The row that took the place of the first one taken out.
    return {db.removeStored(rows, extra), 0};
}
