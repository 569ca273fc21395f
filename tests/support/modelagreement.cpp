#include "modelagreement.h"

#include "dbaccess.h"
#include "recordrows.h"
#include "sqlitefile.h"
#include "traintablemodel.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

namespace {

QString wholeText(const QVariant &stored)
{
    const QByteArray bytes = stored.toByteArray();
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

} // namespace

// What the five cells of a stored row show, in view order.
QVariantList shown(const QVariantList &row)
{
    return {wholeText(row[1]), shownNumber(row[2]), shownNumber(row[4]), wholeText(row[3]),
            wholeText(row[5])};
}

QVariantList cells(const QAbstractItemModel &model, int row)
{
    QVariantList values;
    for (int column = 0; column < model.columnCount(); ++column)
        values << model.index(row, column).data();
    return values;
}

// The reporting marks of the rows that the view has been told about.
QStringList viewRows(const QTableView &view)
{
    QStringList marks;
    for (int row = 0; row < view.verticalHeader()->count(); ++row)
        marks << view.model()->index(row, 0).data().toString();
    return marks;
}

// The file (read with a second connection), the data store's list, the model and the view
// all hold the same rows in the same order.
void expectAgreement(TrainTableModel &model, DBAccess &db, const QString &path,
                     const QTableView *view)
{
    const QVector<QVariantList> stored = storedTrains(path);
    QCOMPARE(db.getListSize(), stored.size());
    QCOMPARE(model.rowCount(), stored.size());
    QStringList marks;
    for (int row = 0; row < stored.size(); ++row) {
        const TrainRecord *record = db.getRecord(row);
        QVERIFY(record);
        QCOMPARE(image(*record), asLoaded(stored[row]));
        QCOMPARE(cells(model, row), shown(stored[row]));
        marks << shown(stored[row])[0].toString();
    }
    if (view)
        QCOMPARE(viewRows(*view), marks);
}
