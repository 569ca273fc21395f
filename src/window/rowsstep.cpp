#include "rowsstep.h"

#include "dbaccess.h"
#include "stepfile.h"
#include "stepwriter.h"

#include <utility>

RowsStep::RowsStep(Kind kind, ChangeRecorder::Added how, StoredValues rows, ExtraValues extra)
    : kind(kind),
      how(how),
      rowCount(rows.size() / StepWriter::rowColumns),
      rows(std::move(rows)),
      extra(std::move(extra))
{
}

RowsStep::~RowsStep() = default;

QString RowsStep::name() const
{
    const auto count = static_cast<qulonglong>(rowCount);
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

bool RowsStep::keepInFile()
{
    if (file)
        return true;
    auto kept = std::make_unique<StepFile>();
    if (!kept->keep({&rows, &extra.values}))
        return false;
    file = std::move(kept);
    // Moved from, not assigned to: an assignment could keep the texts' room.
    const StoredValues goneRows(std::move(rows));
    const StoredValues goneExtra(std::move(extra.values));
    return true;
}

QString RowsStep::fileName() const
{
    return file ? file->fileName() : QString();
}

void RowsStep::withValues(
    const std::function<void(const StoredValues &, const ExtraValues &)> &work)
{
    if (!file) {
        work(rows, extra);
        return;
    }
    StoredValues read;
    ExtraValues readExtra {extra.names, {}};
    file->read({&read, &readExtra.values});
    work(read, readExtra);
}

StepPlace RowsStep::putBack(DBAccess &db)
{
    // The first record put back.
    int first = -1;
    withValues([&](const StoredValues &values, const ExtraValues &others) {
        first = db.putBack(values, others);
    });
    return {first, 0};
}

StepPlace RowsStep::takeOut(DBAccess &db)
{
    // The row that took the place of the first one taken out.
    int first = -1;
    withValues([&](const StoredValues &values, const ExtraValues &others) {
        first = db.removeStored(values, others);
    });
    return {first, 0};
}
