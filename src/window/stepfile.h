#ifndef STEPFILE_H
#define STEPFILE_H

#include "storedvalues.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryFile;
class QThread;

// The values of one step of Undo kept in a temporary file of its own, in the system's
// temporary folder, never beside the catalogue: a step too large for the history's memory.
// They are written by a thread of their own, so that the command that made the step does not
// wait for the disk, and leave memory once written. The file goes with this object.
class StepFile
{
public:
    StepFile();
    ~StepFile();
    StepFile(const StepFile &) = delete;
    StepFile &operator=(const StepFile &) = delete;

    // Takes the values and starts writing them; false, with the values left as they were and
    // no file, when the file cannot be made.
    bool keep(std::vector<StoredValues> &values);
    // Runs work over the values in the order kept, read back from the file (or from memory
    // where writing failed); throws DBException when the file no longer holds them. work may
    // move the values about but leaves them as they were.
    void use(const std::function<void(const std::vector<StoredValues *> &)> &work);
    // Waits until the values are written.
    void finish();
    QString fileName() const;
    // The values have left memory for the file.
    bool written();

private:
    struct Part
    {
        qint64 valueBytes;
        qint64 textBytes;
    };

    void write();
    void read(std::vector<StoredValues> &values) const;

    std::unique_ptr<QTemporaryFile> file;
    std::unique_ptr<QThread> writer;
    // Until written; kept where the writing failed.
    std::vector<StoredValues> held;
    std::vector<Part> parts;
    bool writeOk = false;
};

#endif // STEPFILE_H
