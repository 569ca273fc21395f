#ifndef CSVTEXTSTREAM_H
#define CSVTEXTSTREAM_H

#include "csvdecoder.h"
#include "utf8scanner.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QIODevice;

// The text of a CSV file as UTF-8, read and decoded a part at a time, so that a file of any
// length takes no more memory than a part. The encoding is learnt first, by one reading of
// the bytes that goes no further than it must. A file that another program shortens,
// lengthens or rewrites while it is read fails: what was read of it is no one moment's file.
class CsvTextStream
{
public:
    // Null, with the reason in error, when the file cannot be opened or read.
    static std::unique_ptr<CsvTextStream> open(const QString &path, QString &error);
    static constexpr size_t defaultPartBytes = 256 * 1024;

    // The same over bytes in memory; never fails. Small parts test those that split a row or
    // a letter.
    explicit CsvTextStream(std::string bytes, size_t partBytes = defaultPartBytes);
    ~CsvTextStream();

    CsvTextStream(const CsvTextStream &) = delete;
    CsvTextStream &operator=(const CsvTextStream &) = delete;

    const CsvDecoder::Result &decoding() const { return result; }
    // Appends the next part of the text, some bytes at least unless the end is reached;
    // false at the end, or when the reading failed (failure()).
    bool read(std::string &text);
    // Why the text stopped before the file's end; empty when it did not.
    const QString &failure() const { return failed; }

    // Bytes of the file taken so far, of size(), and the bytes of text they gave.
    uint64_t position() const { return taken; }
    uint64_t size() const { return total; }
    uint64_t produced() const { return given; }

private:
    CsvTextStream() = default;
    // The encoding, from the start and, where it takes that, a scan of the whole file; then
    // back to the start. False when the file could not be read.
    bool learn();
    // Appends up to partBytes more bytes of the file; false at its end or on failure.
    bool readRaw(std::string &to);
    void fail(const QString &why);

    // Before the device, which may read it.
    QByteArray memory;
    std::unique_ptr<QIODevice> device;
    CsvDecoder::Result result;
    // Read and not yet decoded: a split letter, a CR or a UTF-16 unit's half.
    std::string raw;
    // The UTF-8 read checked again: bytes the first reading did not see fail.
    Utf8Scanner recheck {false};
    QString failed;
    uint64_t total = 0;
    uint64_t fromDevice = 0;
    uint64_t taken = 0;
    uint64_t given = 0;
    // The byte-order mark, not yet skipped.
    size_t markLeft = 0;
    size_t partBytes = defaultPartBytes;
    bool atEnd = false;
};

#endif // CSVTEXTSTREAM_H
