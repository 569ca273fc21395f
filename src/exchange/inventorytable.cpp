/*
 * Copies the listed columns of a model into one flat list of strings, row after row, so that a
 * printout can be made from a fixed state. The model's signals only set a flag; the next takeRows
 * sees it, drops the copy and begins again. Cells are appended in row order, so a cell may be read
 * only once its row is taken.
 */
#include "inventorytable.h"

#include <QAbstractItemModel>

InventoryTable::InventoryTable(QAbstractItemModel *model, const QVector<int> &columns,
                               const QVector<qreal> &weights)
    : model(model), columns(columns), weights(weights)
{
    // Any change of what the model shows makes the copy so far stale.
    const auto stale = [this] { changed = true; };
    connect(model, &QAbstractItemModel::dataChanged, this, stale);
    connect(model, &QAbstractItemModel::headerDataChanged, this, stale);
    connect(model, &QAbstractItemModel::rowsInserted, this, stale);
    connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(model, &QAbstractItemModel::rowsMoved, this, stale);
    connect(model, &QAbstractItemModel::columnsInserted, this, stale);
    connect(model, &QAbstractItemModel::columnsRemoved, this, stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    connect(model, &QAbstractItemModel::modelReset, this, stale);
    restart();
}

void InventoryTable::restart()
{
    changed = false;
    taken = 0;
    rows = model->rowCount();
    const int modelColumns = model->columnCount();
    headings.clear();
    numeric.clear();
    for (const int column : columns) {
        if (column < 0 || column >= modelColumns)
            continue;
        headings << printable(model->headerData(column, Qt::Horizontal).toString());
        // The first row's type decides for the whole column; with no rows every column aligns
        // left.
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
    weights.resize(headings.size());
    cells.clear();
    cells.reserve(rows * headings.size());
}

bool InventoryTable::takeRows(const QDeadlineTimer &deadline)
{
    // A vanished model gives false just like an unfinished copy, so the caller has to ask
    // modelGone or it would keep calling.
    if (!model)
        return false;
    if (changed) {
        ++restarts;
        restart();
    }
    // The first two restarts keep to the deadline; the third makes this true, and the call copies
    // all rows whatever the clock says.
    const bool atOnce = restarts > 2;
    const int modelColumns = model->columnCount();
    // Even a deadline already past lets a call reach the next multiple of 16.
    while (taken < rows) {
        for (const int column : columns)
            if (column >= 0 && column < modelColumns)
                cells << printable(model->index(taken, column).data().toString());
        ++taken;
        // A few rows between looks at the clock, which costs more than a row.
        if (!atOnce && taken % 16 == 0 && deadline.hasExpired())
            break;
    }
    return taken == rows;
}

bool InventoryTable::modelGone() const
{
    return !model;
}

QString InventoryTable::printable(const QString &text)
{
    QString shown = text;
    if (shown.size() > longestText) {
        // With the limit at 500, a high surrogate at index 499 moves the cut to 499, so the pair
        // goes whole.
        int cut = longestText;
        // Never half a character outside the Basic Multilingual Plane.
        if (shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown.truncate(cut);
        shown += QChar(0x2026);
    }
    // Pairs go first, or the loop below would turn each into two line breaks.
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
