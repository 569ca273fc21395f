#ifndef STEPFILE_H
#define STEPFILE_H

#include <QString>

#include <memory>
#include <vector>

class QTemporaryFile;
class StoredValues;

// The values of one step of Undo kept in a temporary file of its own, in the system's
// temporary folder, never beside the catalogue: a step too large for the history's memory.
// The file goes with this object.
class StepFile
{
public:
    StepFile();
    ~StepFile();
    StepFile(const StepFile &) = delete;
    StepFile &operator=(const StepFile &) = delete;

    // Writes the values one after the other; false, with no file left, when that fails.
    bool keep(const std::vector<const StoredValues *> &values);
    // Reads them back in the same order into values; throws DBException when the file
    // cannot be read or no longer holds what was written.
    void read(const std::vector<StoredValues *> &values) const;
    QString fileName() const;

private:
    struct Part
    {
        qint64 valueBytes;
        qint64 textBytes;
    };

    std::unique_ptr<QTemporaryFile> file;
    std::vector<Part> parts;
};

#endif // STEPFILE_H
