#ifndef FAULTSUPPORT_H
#define FAULTSUPPORT_H

#include "windowdriver.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;

// What the table shows, row by row: mark, road number, cost, type, notes.
QVector<QVariantList> shownRows(const QAbstractItemModel *model);
// What the table must show for the file as it is now: each row as the data store reads it
// (texts up to a zero byte, road numbers cut to 32 bits, costs to 16).
QVector<QVariantList> expectedRows(const QString &path);
// The whole file's content for before/after comparisons: every Trains row and the schema.
QVector<QVariantList> fileContent(const QString &path);

// Fails the current test unless the model shows what the file holds and the file passes
// integrity_check.
void checkModelMatchesFile(const QAbstractItemModel *model, const QString &path);

// The real main window as WindowDriver drives it, with commands that answer the modal
// windows they expect and return the texts of the "ERROR" boxes they brought up (empty when
// none); any other window fails the test. open, create and editCell stand in for the
// driver's checks of the same name.
class Window : public WindowDriver
{
public:
    QStringList open(const QString &path);
    QStringList create(const QString &path);
    // What the table's editor does once the user has typed the value and pressed Enter.
    QStringList editCell(int row, int column, const QVariant &value);
    QStringList newRecord();
    QStringList deleteRow(int row);

    // The table, both totals and the file agree, once the window has followed what other
    // programs committed, and the file is sound.
    void checkMatchesFile(const QString &path) const;

private:
    QStringList run(const std::function<void()> &action, const QStringList &answers);
};

#endif // FAULTSUPPORT_H
