#ifndef RECORDROWS_H
#define RECORDROWS_H

#include <QByteArray>
#include <QVariantList>

#include <string>

class TrainRecord;

// The record's bytes, zero bytes included.
QByteArray bytes(const std::string &text);
// The row that writing the record back leaves in the file, as storedTrains gives it.
QVariantList image(const TrainRecord &record);
// A stored row as the data store loads it: NULL as empty or 0, numbers as the record holds
// them.
QVariantList asLoaded(const QVariantList &row);

#endif // RECORDROWS_H
