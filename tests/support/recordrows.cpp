/*
 * Brings records, rows read from the file and displayed cells into QVariants that tests can
 * compare. image() and asLoaded() put both sides into the file's column order, and shownNumber()
 * gives what a number cell displays.
 */
#include "recordrows.h"

#include "costsum.h"
#include "storednumber.h"
#include "trainrecord.h"

#include <cstdint>

// The size is passed along, so zero bytes inside the text survive.
QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

QVariantList image(const TrainRecord &record)
{
    return {qlonglong(record.getId()),
            bytes(record.getReportingMark()),
            storedNumber(record.getRoadNumber()),
            bytes(record.getType()),
            storedNumber(record.getCost()),
            bytes(record.getNotes())};
}

QVariantList asLoaded(const QVariantList &row)
{
    return {row[0].toLongLong(), row[1].toByteArray(), row[2], row[3].toByteArray(), row[4],
            row[5].toByteArray()};
}

// Keeps the stored type visible: the integer 12 becomes a qlonglong, the text "12" a QByteArray.
// Null becomes an invalid QVariant, which shownNumber() turns into 0.
QVariant storedNumber(const StoredNumber &number)
{
    const std::string_view bytes = number.bytes();
    switch (number.type()) {
    case StoredNumber::Kind::Integer:
        return qlonglong(number.integer());
    case StoredNumber::Kind::Real:
        return number.realValue();
    case StoredNumber::Kind::Text:
    case StoredNumber::Kind::Blob:
        return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
    case StoredNumber::Kind::Null:
        break;
    }
    return QVariant();
}

QVariant shownNumber(const QVariant &stored)
{
    switch (stored.userType()) {
    case QMetaType::UnknownType:
        return qlonglong(0);
    case QMetaType::LongLong:
        return stored;
    case QMetaType::Double:
        return QString::fromStdString(realText(stored.toDouble()));
    default: {
        const QByteArray bytes = stored.toByteArray();
        return QString::fromUtf8(bytes.constData(), bytes.size());
    }
    }
}

// Qt Test calls this to print a failed comparison and frees the result with delete[], which
// matches qstrdup().
char *toString(const CostSum &sum)
{
    return qstrdup(sum.text().c_str());
}

CostSum sumOf(const QVariant &sqlSum)
{
    if (sqlSum.userType() == QMetaType::Double)
        return CostSum::real(sqlSum.toDouble());
    // A NULL sum, as SQL's SUM gives for no rows, converts to 0 here.
    return CostSum(sqlSum.toLongLong());
}
