/*
 * Moves the values of one undo step out of memory into a temporary file and brings them back when
 * the step is used. keep() takes them over and starts a thread that runs write(); use() waits for
 * that thread, then hands the caller either the values still in memory or fresh copies read from
 * the file. The thread and its owner share the file, the values and the result flag without a
 * lock, so whatever looks at them calls finish() first.
 */
#include "stepfile.h"

#include "dbexception.h"

#include <QDir>
#include <QTemporaryFile>
#include <QThread>

#include <utility>

namespace {

bool writeAll(QTemporaryFile &file, std::string_view bytes)
{
    return file.write(bytes.data(), static_cast<qint64>(bytes.size()))
        == static_cast<qint64>(bytes.size());
}

bool readAll(QTemporaryFile &file, char *to, qint64 bytes)
{
    // A read may return fewer bytes than asked for, so it repeats; zero means the file ended early
    // and counts as failure.
    while (bytes > 0) {
        const qint64 got = file.read(to, bytes);
        if (got <= 0)
            return false;
        to += got;
        bytes -= got;
    }
    return true;
}

} // namespace

StepFile::StepFile() = default;

StepFile::~StepFile()
{
    // The thread works on this object's members, so it must end before they are destroyed.
    finish();
}

bool StepFile::keep(std::vector<StoredValues> &values)
{
    auto made = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/consistra-undo-XXXXXX.tmp");
    if (!made->open())
        return false;
    file = std::move(made);
    held = std::move(values);
    // Sizes are noted before the thread starts, because write() frees the values. Parts of 10 and
    // 4, then 6 and 0 bytes, lie in the file as 20 bytes without separators.
    for (const StoredValues &part : held)
        parts.push_back({static_cast<qint64>(part.valueBytes().size()),
                         static_cast<qint64>(part.textBytes().size())});
    // Nothing else touches the file or the values until the thread is done.
    writer.reset(QThread::create([this] { write(); }));
    writer->start();
    return true;
}

void StepFile::write()
{
    bool ok = true;
    for (const StoredValues &part : held)
        ok = ok && writeAll(*file, part.valueBytes()) && writeAll(*file, part.textBytes());
    // Buffered bytes may meet a full disk only here, so success is not settled before the flush.
    ok = ok && file->flush();
    writeOk = ok;
    // Written: memory is given back; otherwise the values stay where they are.
    if (ok)
        std::vector<StoredValues>().swap(held);
}

void StepFile::finish()
{
    if (writer) {
        writer->wait();
        writer.reset();
    }
}

bool StepFile::written()
{
    finish();
    return writeOk;
}

void StepFile::use(const std::function<void(const std::vector<StoredValues *> &)> &work)
{
    // After the wait, writeOk and held no longer change.
    finish();
    std::vector<StoredValues *> values;
    if (!writeOk) {
        for (StoredValues &part : held)
            values.push_back(&part);
        work(values);
        return;
    }
    std::vector<StoredValues> read(parts.size());
    this->read(read);
    for (StoredValues &part : read)
        values.push_back(&part);
    work(values);
}

void StepFile::read(std::vector<StoredValues> &values) const
{
    const char failed[] = "Can't read the step back from its temporary file: %1";
    // Writing left the position at the end of the file.
    if (!file->seek(0))
        throw failure(failed, file->errorString().toStdString());
    for (size_t part = 0; part < parts.size(); ++part) {
        char *cells = nullptr;
        char *texts = nullptr;
        // The order matters: makeRoom() sets both pointers before they are filled, cells before
        // texts as write() put them.
        if (!values[part].makeRoom(static_cast<size_t>(parts[part].valueBytes),
                                   static_cast<size_t>(parts[part].textBytes), &cells, &texts)
            || !readAll(*file, cells, parts[part].valueBytes)
            || !readAll(*file, texts, parts[part].textBytes) || !values[part].whole())
            throw failure(failed, "it no longer holds what was written to it");
    }
}

QString StepFile::fileName() const
{
    return file ? file->fileName() : QString();
}
