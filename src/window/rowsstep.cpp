/*
 * Undo and redo share two operations with their roles swapped: a deletion is undone by putting its
 * records back, an addition by taking them out. Both reach the stored values through withValues,
 * which takes them from memory or, once keepInFile has succeeded, from the temporary file. From
 * then on rows and extra.values are moved from, so code that needs them must go through
 * withValues.
 */
#include "rowsstep.h"

#include "dbaccess.h"
#include "stepfile.h"

#include <utility>

// Members are initialised in the order the header declares them: rowCount stands before rows, so
// the count is read before the parameter is moved from.
RowsStep::RowsStep(Kind kind, ChangeRecorder::Added how, StoredValues rows, ExtraValues extra)
    : kind(kind),
      how(how),
      rowCount(rows.rowCount()),
      rows(std::move(rows)),
      extra(std::move(extra))
{
}

// Defined here, where StepFile is complete, as the unique_ptr needs to delete it.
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
    std::vector<StoredValues> values;
    // The order counts: withValues takes the records from index 0 and the other columns' values
    // from index 1.
    values.push_back(std::move(rows));
    values.push_back(std::move(extra.values));
    if (!kept->keep(values)) {
        // On failure the members take their values back, and the step goes on working from memory.
        rows = std::move(values[0]);
        extra.values = std::move(values[1]);
        return false;
    }
    file = std::move(kept);
    return true;
}

QString RowsStep::fileName() const
{
    return file ? file->fileName() : QString();
}

bool RowsStep::valuesWritten() const
{
    return file && file->written();
}

void RowsStep::withValues(
    const std::function<void(const StoredValues &, const ExtraValues &)> &work)
{
    if (!file) {
        work(rows, extra);
        return;
    }
    file->use([&](const std::vector<StoredValues *> &values) {
        // The other columns' values take their place beside their names for the time of it.
        struct Lent
        {
            StoredValues &mine;
            StoredValues &lent;
            // Swaps back even when work throws, so the borrowed values return to the file's own
            // object.
            ~Lent() { std::swap(mine, lent); }
        } lent {extra.values, *values[1]};
        std::swap(lent.mine, lent.lent);
        work(*values[0], extra);
    });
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
