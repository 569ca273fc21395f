#ifndef MODELAGREEMENT_H
#define MODELAGREEMENT_H

#include <QStringList>
#include <QVariantList>

class DBAccess;
class QAbstractItemModel;
class QTableView;
class TrainTableModel;

// What the five cells of a stored row show, in view order.
QVariantList shown(const QVariantList &row);
// What the model's cells of that row give for display.
QVariantList cells(const QAbstractItemModel &model, int row);
// The reporting marks of the rows that the view has been told about.
QStringList viewRows(const QTableView &view);

// The file (read with a second connection), the data store's list, the model and the view
// all hold the same rows in the same order.
void expectAgreement(TrainTableModel &model, DBAccess &db, const QString &path,
                     const QTableView *view = nullptr);

#define EXPECT_AGREEMENT(...)                                                                      \
    do {                                                                                           \
        expectAgreement(__VA_ARGS__);                                                              \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

#endif // MODELAGREEMENT_H
