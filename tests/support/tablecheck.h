#ifndef TABLECHECK_H
#define TABLECHECK_H

#include <QString>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;

// One cell's value as the table holds it (its editor's, whole), in the form expectedRows
// gives: texts as QString, Road Number as qulonglong, Cost as qlonglong.
QVariant shownCell(const QAbstractItemModel *model, int row, int column);
// A row's cells in the view's order (TrainColumn).
QVariantList shownRow(const QAbstractItemModel *model, int row);
// What the table shows, row by row.
QVector<QVariantList> shownRows(const QAbstractItemModel *model);
// A cell's text as the model gives it for display.
QString cellText(const QAbstractItemModel *model, int row, int column);
// What the table must show for the file as it is now, in train_id order: each row as the data
// store reads it (texts whole, road numbers cut to 32 bits, costs to 16).
QVector<QVariantList> expectedRows(const QString &path);
// The whole file's content for before/after comparisons: every Trains row and the schema.
QVector<QVariantList> fileContent(const QString &path);

// Fails the current test unless the model shows what the file holds and the file passes
// integrity_check.
void checkModelMatchesFile(const QAbstractItemModel *model, const QString &path);

#endif // TABLECHECK_H
