#ifndef RECORDROWS_H
#define RECORDROWS_H

#include <QByteArray>
#include <QVariantList>

#include <string>

class CostSum;
class StoredNumber;
class TrainRecord;

// The record's bytes, zero bytes included.
QByteArray bytes(const std::string &text);
// The row that writing the record back leaves in the file, as storedTrains gives it.
QVariantList image(const TrainRecord &record);
// A stored row as the data store loads it: a NULL text as empty, numbers as stored.
QVariantList asLoaded(const QVariantList &row);
// A number as a second connection reads it: NULL, qlonglong, double or the bytes.
QVariant storedNumber(const StoredNumber &number);
// What a number cell gives for a value so read: NULL as 0, an integer as qlonglong, anything
// else as its text.
QVariant shownNumber(const QVariant &stored);

// SQL's SUM as a second connection reads it.
CostSum sumOf(const QVariant &sqlSum);
// A sum as QCOMPARE reports it.
char *toString(const CostSum &sum);

#endif // RECORDROWS_H
