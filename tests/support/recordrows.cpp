/*
 * Brings a record in memory and a row from the file into the same six columns and value types, so
 * that a test can compare the two lists directly.
 */
#include "recordrows.h"

#include "trainrecord.h"

#include <cstdint>

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

QVariantList image(const TrainRecord &record)
{
    return {qlonglong(record.getId()),
            bytes(record.getReportingMark()),
            qlonglong(static_cast<int32_t>(record.getRoadNumber())),
            bytes(record.getType()),
            qlonglong(record.getCost()),
            bytes(record.getNotes())};
}

QVariantList asLoaded(const QVariantList &row)
{
    // The casts wrap as the record's widths do: a road number of 4294967295 becomes -1, and a cost
    // of 65536 becomes 0.
    return {row[0].toLongLong(),
            row[1].toByteArray(),
            qlonglong(static_cast<int32_t>(row[2].toLongLong())),
            row[3].toByteArray(),
            qlonglong(static_cast<uint16_t>(row[4].toLongLong())),
            row[5].toByteArray()};
}
