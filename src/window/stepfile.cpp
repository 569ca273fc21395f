#include "stepfile.h"

#include "dbexception.h"
#include "storedvalues.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

bool writeAll(QTemporaryFile &file, std::string_view bytes)
{
    return file.write(bytes.data(), static_cast<qint64>(bytes.size()))
        == static_cast<qint64>(bytes.size());
}

bool readAll(QTemporaryFile &file, char *to, qint64 bytes)
{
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

StepFile::~StepFile() = default;

bool StepFile::keep(const std::vector<const StoredValues *> &values)
{
    auto written
        = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/consistra-undo-XXXXXX.tmp");
    if (!written->open())
        return false;
    std::vector<Part> kept;
    for (const StoredValues *part : values) {
        const std::string_view cells = part->valueBytes();
        const std::string_view texts = part->textBytes();
        if (!writeAll(*written, cells) || !writeAll(*written, texts))
            return false;
        kept.push_back({static_cast<qint64>(cells.size()), static_cast<qint64>(texts.size())});
    }
    if (!written->flush())
        return false;
    file = std::move(written);
    parts = std::move(kept);
    return true;
}

void StepFile::read(const std::vector<StoredValues *> &values) const
{
    const char failed[] = "Can't read the step back from its temporary file: %1";
    if (!file || values.size() != parts.size())
        throw failure(failed, "the file is gone");
    if (!file->seek(0))
        throw failure(failed, file->errorString().toStdString());
    for (size_t part = 0; part < parts.size(); ++part) {
        char *cells = nullptr;
        char *texts = nullptr;
        if (!values[part]->makeRoom(static_cast<size_t>(parts[part].valueBytes),
                                    static_cast<size_t>(parts[part].textBytes), &cells, &texts)
            || !readAll(*file, cells, parts[part].valueBytes)
            || !readAll(*file, texts, parts[part].textBytes) || !values[part]->whole())
            throw failure(failed, "it no longer holds what was written to it");
    }
}

QString StepFile::fileName() const
{
    return file ? file->fileName() : QString();
}
