/*
 * Reads a model's cells as printable text and notes when the model has changed since it was last
 * taken in. restart() picks the columns that exist and clears the stale flag; the model's signals
 * set the flag again. Cells are fetched on demand, so a caller must look at changed() before
 * relying on rows or columns read earlier.
 */
#include "inventorytable.h"

#include <QAbstractItemModel>

InventoryTable::InventoryTable(QAbstractItemModel *model, const QVector<int> &columns,
                               const QVector<qreal> &weights)
    : model(model), columns(columns), givenWeights(weights)
{
    // Any change of what the model shows makes what was read of it stale.
    const auto changes = [this] { stale = true; };
    // With this as the context, the connections end with the table, whose flag the lambda writes.
    connect(model, &QAbstractItemModel::dataChanged, this, changes);
    connect(model, &QAbstractItemModel::headerDataChanged, this, changes);
    connect(model, &QAbstractItemModel::rowsInserted, this, changes);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changes);
    connect(model, &QAbstractItemModel::rowsMoved, this, changes);
    connect(model, &QAbstractItemModel::columnsInserted, this, changes);
    connect(model, &QAbstractItemModel::columnsRemoved, this, changes);
    connect(model, &QAbstractItemModel::layoutChanged, this, changes);
    connect(model, &QAbstractItemModel::modelReset, this, changes);
    connect(model, &QObject::destroyed, this, changes);
    restart();
}

void InventoryTable::restart()
{
    stale = false;
    shown.clear();
    weights.clear();
    headings.clear();
    numeric.clear();
    if (!model) {
        rows = 0;
        return;
    }
    rows = model->rowCount();
    const int modelColumns = model->columnCount();
    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns.at(i);
        // A given column the model lacks is dropped with its weight: 0, 2 and 7 on a model of five
        // columns leave 0 and 2. Later column numbers are positions in this shorter list.
        if (column < 0 || column >= modelColumns)
            continue;
        shown << column;
        weights << givenWeights.value(i);
        headings << printable(model->headerData(column, Qt::Horizontal).toString());
        // The first row decides the alignment for the whole column; without rows the value is
        // invalid and the column stays at the left.
        const QVariant first = rows > 0 ? model->index(0, column).data() : QVariant();
        switch (static_cast<QMetaType::Type>(first.userType())) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            numeric << true;
            break;
        default:
            numeric << false;
        }
    }
}

QString InventoryTable::cell(int row, int column) const
{
    if (!model)
        return QString();
    return printable(model->index(row, shown.at(column)).data().toString());
}

bool InventoryTable::modelGone() const
{
    return !model;
}

QString InventoryTable::printable(const QString &text)
{
    QString shown = text;
    if (shown.size() > longestText) {
        // Lengths count UTF-16 units: 501 of them become 500 and the "…", or 499 and the "…" where
        // a surrogate pair would be split.
        int cut = longestText;
        // Never half a character outside the Basic Multilingual Plane.
        if (shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown.truncate(cut);
        shown += QChar(0x2026);
    }
    // Pairs go first, or each would turn into two line breaks in the loop below.
    shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    for (QChar &c : shown) {
        if (c == '\n' || c == '\r')
            c = QChar::LineSeparator;
        else if (c == '\t')
            c = ' ';
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar::ReplacementCharacter;
    }
    return shown;
}
