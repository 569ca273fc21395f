#ifndef FAULTSUPPORT_H
#define FAULTSUPPORT_H

#include "consistra.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;
class QTableView;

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

// The real main window, driven as a user would, answering its modal windows. Every command
// returns the texts of the "ERROR" boxes that it brought up (empty when it showed none);
// any other window than those a command expects fails the test.
class Window
{
public:
    Window();

    QStringList open(const QString &path);
    QStringList create(const QString &path);
    // What the table's editor does once the user has typed the value and pressed Enter.
    QStringList editCell(int row, int column, const QVariant &value);
    QStringList newRecord();
    QStringList deleteRow(int row);

    QTableView *table() const;
    QAbstractItemModel *model() const;
    QString countLabel() const;
    QString costLabel() const;
    // The table, both totals and the file agree, and the file is sound.
    void checkMatchesFile(const QString &path) const;

private:
    QStringList run(const std::function<void()> &action, const QStringList &answers);

    Consistra window;
};

#endif // FAULTSUPPORT_H
