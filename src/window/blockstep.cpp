/*
 * Undoes and redoes one block change through the data store's block write, with its values held
 * either in memory or in a temporary file. Both directions pass through withChange, which gives
 * the work a complete change wherever the values are. keepInFile moves the values out, and from
 * then on they return only for the length of one call.
 */
#include "blockstep.h"

#include "dbaccess.h"
#include "stepfile.h"

#include <utility>

BlockStep::BlockStep(QString name, BlockChange change, int column)
    : stepName(std::move(name)), change(std::move(change)), column(column)
{
}

BlockStep::~BlockStep() = default;

QString BlockStep::name() const
{
    return stepName;
}

StepPlace BlockStep::undo(DBAccess &db)
{
    return {withChange([&](const BlockChange &whole) { return db.blockWrite().undo(whole); }),
            column};
}

StepPlace BlockStep::redo(DBAccess &db)
{
    return {withChange([&](const BlockChange &whole) { return db.blockWrite().redo(whole); }),
            column};
}

size_t BlockStep::memoryBytes() const
{
    // The front() inside sizeof is never evaluated, so an empty cell list is fine here.
    return sizeof(*this) + change.cells.capacity() * sizeof(change.cells.front())
        + change.values.memoryBytes() + change.added.memoryBytes();
}

bool BlockStep::keepInFile()
{
    if (file)
        return true;
    auto kept = std::make_unique<StepFile>();
    std::vector<StoredValues> values;
    values.push_back(std::move(change.values));
    values.push_back(std::move(change.added));
    // After a failed keep both sets go back in the order they were pushed, so the step still works
    // from memory.
    if (!kept->keep(values)) {
        change.values = std::move(values[0]);
        change.added = std::move(values[1]);
        return false;
    }
    // Set only once the values are kept: withChange takes a non-null file to mean that the change
    // itself lacks them.
    file = std::move(kept);
    return true;
}

QString BlockStep::fileName() const
{
    return file ? file->fileName() : QString();
}

int BlockStep::withChange(const std::function<int(const BlockChange &)> &work)
{
    if (!file)
        return work(change);
    // Stays -1 if use returns without calling back.
    int result = -1;
    file->use([&](const std::vector<StoredValues *> &values) {
        // The values take their place in the change for the time of it.
        struct Lent
        {
            BlockChange &change;
            const std::vector<StoredValues *> &values;
            void swap()
            {
                std::swap(change.values, *values[0]);
                std::swap(change.added, *values[1]);
            }
            // Swapping back in the destructor also covers a DBException thrown by the work.
            ~Lent() { swap(); }
        } lent {change, values};
        lent.swap();
        result = work(change);
    });
    return result;
}
