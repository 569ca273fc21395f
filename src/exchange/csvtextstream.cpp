/*
 * Gives a file's bytes as UTF-8 text in two passes over one device. learn() reads as far as it
 * must to settle the encoding and goes back to the start; then each read() pulls parts through
 * readRaw(), drops the byte-order mark and decodes, leaving in raw what has to wait for more
 * bytes. A failure is kept in failed, after which nothing more is read.
 */
#include "csvtextstream.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <limits>

namespace {

QString changedText()
{
    return QStringLiteral("the file changed while it was read: another program may still be "
                          "writing it");
}

} // namespace

std::unique_ptr<CsvTextStream> CsvTextStream::open(const QString &path, QString &error)
{
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: the parts are read into the stream's own room, not copied twice.
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error = file->errorString();
        return nullptr;
    }
    // The size at opening becomes total, against which readRaw() measures every later read.
    const qint64 size = file->size();
    // A file of more than 2 GB is no catalogue.
    if (size < 0 || size > std::numeric_limits<int>::max()) {
        error = QStringLiteral("The file is too large.");
        return nullptr;
    }
    std::unique_ptr<CsvTextStream> stream(new CsvTextStream());
    stream->total = static_cast<uint64_t>(size);
    stream->device = std::move(file);
    if (!stream->learn()) {
        error = stream->failed;
        return nullptr;
    }
    return stream;
}

// The buffer reads memory in place, so memory must outlive it. A part of 0 bytes would read
// nothing and pass for a file that shrank, hence at least 1.
CsvTextStream::CsvTextStream(std::string bytes, size_t partBytes)
    : memory(bytes.data(), static_cast<int>(bytes.size())),
      total(bytes.size()),
      partBytes(std::max<size_t>(partBytes, 1))
{
    auto buffer = std::make_unique<QBuffer>(&memory);
    buffer->open(QIODevice::ReadOnly);
    device = std::move(buffer);
    learn();
}

CsvTextStream::~CsvTextStream() = default;

bool CsvTextStream::learn()
{
    // The start tells most.
    std::string part;
    // Small parts are gathered until there are 512 bytes or the file ends.
    while (part.size() < 512 && readRaw(part)) { }
    if (!failed.isEmpty())
        return false;
    const CsvDecoder::Start start = CsvDecoder::classify(part, total);
    result = start.result;
    if (result.content != CsvDecoder::Content::Text) {
        // Nothing to decode: read() gives false at once, without a failure.
        atEnd = true;
        return true;
    }
    if (start.scan) {
        // Whether it is UTF-8 takes every byte; a part at a time, then back to the start.
        Utf8Scanner scan;
        part.erase(0, start.mark);
        // Bytes that feed() does not take, such as a letter split between parts, stay in part and
        // are joined by the next ones.
        for (bool more = true; more && !scan.settled();) {
            more = readRaw(part);
            part.erase(0, scan.feed(part, !more));
        }
        if (!failed.isEmpty())
            return false;
        CsvDecoder::settle(result, scan, start.utf8Mark);
    }
    if (!device->seek(0)) {
        failed = device->errorString();
        return false;
    }
    // readRaw() compares this count with total, so the second pass has to count from 0 again.
    fromDevice = 0;
    atEnd = false;
    markLeft = start.mark;
    return true;
}

// The end is known only by a read of 0 bytes, so that added bytes are noticed too. For a file of
// 1000 bytes at opening, 0 bytes after 1000 is the end; 0 after 900, or a count of 1001, is a
// changed file.
bool CsvTextStream::readRaw(std::string &to)
{
    if (atEnd || !failed.isEmpty())
        return false;
    const size_t before = to.size();
    to.resize(before + partBytes);
    const qint64 read = device->read(to.data() + before, static_cast<qint64>(partBytes));
    // Cut back to what was really read; an error gives -1, which adds nothing.
    to.resize(before + static_cast<size_t>(std::max<qint64>(read, 0)));
    if (read < 0) {
        fail(device->errorString());
        return false;
    }
    fromDevice += static_cast<uint64_t>(read);
    // Shorter or longer than when it was opened: another program is at it.
    if (fromDevice > total || (read == 0 && fromDevice < total)) {
        fail(changedText());
        return false;
    }
    if (read == 0) {
        atEnd = true;
        return false;
    }
    return true;
}

bool CsvTextStream::read(std::string &text)
{
    const size_t before = text.size();
    // A part may give no text, as when it holds only the mark or half a letter, so parts are read
    // until some text comes or the file ends.
    while (text.size() == before) {
        const bool more = readRaw(raw);
        if (!failed.isEmpty())
            return false;
        if (markLeft > 0) {
            // The mark may span parts: with parts of 1 byte, a mark of 3 bytes goes in three
            // rounds.
            const size_t skipped = std::min(markLeft, raw.size());
            raw.erase(0, skipped);
            markLeft -= skipped;
            taken += skipped;
        }
        size_t used = 0;
        switch (result.encoding) {
        case CsvDecoder::Encoding::Utf8:
            used = recheck.feed(raw, !more);
            // Bytes that the first reading found UTF-8 are no longer: the file was rewritten.
            if (recheck.foundInvalid()) {
                fail(changedText());
                return false;
            }
            text.append(raw, 0, used);
            break;
        case CsvDecoder::Encoding::Windows1252:
            CsvDecoder::appendWindows1252(text, raw);
            used = raw.size();
            break;
        case CsvDecoder::Encoding::Utf16LE:
        case CsvDecoder::Encoding::Utf16BE:
            used = CsvDecoder::appendUtf16(text, raw,
                                           result.encoding == CsvDecoder::Encoding::Utf16BE, !more);
            break;
        }
        raw.erase(0, used);
        // Bytes still waiting in raw are not counted, so taken and given speak of the same stretch
        // of the file.
        taken += used;
        if (!more)
            break;
    }
    given += text.size() - before;
    // The last text still gives true; the call after it gives false.
    return text.size() > before;
}

void CsvTextStream::fail(const QString &why)
{
    failed = why;
    // Both marks stop readRaw(), so the device is not read again after a failure.
    atEnd = true;
}
