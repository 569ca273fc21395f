#include "threetrains.h"

#include <QByteArray>

namespace {

TrainRow middleRow()
{
    return {9, "UP", -1, "Hopper", 65535, QByteArray("gr\xc3\xbcn")};
}

// Built whole rather than changed in place: GCC takes a write into a QVector element for one
// past its end (-Wstringop-overflow).
QVector<TrainRow> around(const TrainRow &middle)
{
    return {
        {7, "ATSF", 1234, "Boxcar", 50, "red"},
        middle,
        {12, "BN", 0, QVariant(), 0, QByteArray("ab\0cd", 5)},
    };
}

} // namespace

QVector<TrainRow> threeTrains()
{
    return around(middleRow());
}

QVector<TrainRow> threeTrainsWith(TrainField field, const QVariant &value)
{
    TrainRow middle = middleRow();
    middle.field(field) = value;
    return around(middle);
}

QVector<TrainRow> fiveTrains()
{
    return {
        {1, "ATSF", 10, "Boxcar", 50, "first"}, {2, "UP", 11, "Hopper", 60, "second"},
        {3, "BN", 12, "Tank", 40, "third"},     {4, "CN", 13, "Flat", 30, "fourth"},
        {5, "CP", 14, "Caboose", 20, "fifth"},
    };
}
