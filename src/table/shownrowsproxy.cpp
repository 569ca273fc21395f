/*
 * Keeps two inverse maps: shown gives the model row at a proxy row, and proxyOf gives the proxy
 * row of a model row, or -1 if hidden. Where an edit to shown shifts places, remapProxyRows then
 * rewrites proxyOf from a given place on. A layout change of the model is spanned by
 * holdAcrossLayout before it, then shownRenumbered or heldFromIndexes with showOnly, then
 * releaseHeld. The RowIndex objects are told of the same batches of model rows.
 */
#include "shownrowsproxy.h"

#include "trainrows.h"

#include <algorithm>

namespace {

// Up to this many rows change by their own signals; more by one signal for all.
constexpr size_t fewRows = 64;

} // namespace

ShownRowsProxy::ShownRowsProxy(QObject *parent) : QAbstractProxyModel(parent) { }

// sourceRow must be hidden beforehand, or it would stand in shown twice.
void ShownRowsProxy::showRow(int sourceRow, size_t place)
{
    beginInsertRows(QModelIndex(), static_cast<int>(place), static_cast<int>(place));
    shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(place), sourceRow);
    // Places above are unchanged. With shown {4, 7, 9}, showing 5 at place 1 gives {4, 5, 7, 9}
    // and sets the places of 5, 7 and 9 to 1, 2 and 3.
    remapProxyRows(place);
    costs.show(sourceRow);
    endInsertRows();
}

void ShownRowsProxy::moveRow(int from, int to)
{
    // Qt counts the destination before the row is taken out, while to is where it ends: 1 to 3 is
    // announced as 4, 3 to 1 as 1. from and to must differ, as Qt refuses a move onto itself.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to < from ? to : to + 1);
    const int sourceRow = shown[static_cast<size_t>(from)];
    shown.erase(shown.begin() + from);
    shown.insert(shown.begin() + to, sourceRow);
    remapProxyRows(static_cast<size_t>(std::min(from, to)));
    endMoveRows();
}

void ShownRowsProxy::useRows(TrainRows *model)
{
    rows = model;
    QAbstractProxyModel::setSourceModel(model);
    shown.clear();
    proxyOf.clear();
    costs.use(model);
    indexes = {&costs};
}

void ShownRowsProxy::addIndex(RowIndex &index)
{
    indexes.push_back(&index);
}

const CostSum &ShownRowsProxy::shownCost() const
{
    static const CostSum none;
    return rows ? costs.total(listRows(), shown) : none;
}

void ShownRowsProxy::recountCost()
{
    costs.recount(shown);
}

void ShownRowsProxy::indexesChanged(const RowRuns &runs)
{
    for (RowIndex *index : indexes)
        index->changed(runs);
}

void ShownRowsProxy::showAnew(std::vector<int> order)
{
    costs.clear();
    showOnly(std::move(order));
}

// order may name a row only once, and only rows below the model's present rowCount, since
// remapProxyRows writes proxyOf unchecked.
void ShownRowsProxy::showOnly(std::vector<int> order)
{
    shown = std::move(order);
    // Rows left out of order stay at -1: with five model rows, order {3, 0} gives proxyOf {1, -1,
    // -1, 0, -1}.
    proxyOf.assign(static_cast<size_t>(rows ? rows->rowCount() : 0), -1);
    remapProxyRows(0);
}

// Writes places only for rows in shown; a row that left must be set to -1 by the caller.
void ShownRowsProxy::remapProxyRows(size_t from)
{
    for (size_t i = from; i < shown.size(); ++i)
        proxyOf[static_cast<size_t>(shown[i])] = static_cast<int>(i);
}

void ShownRowsProxy::relayout(std::vector<int> order, QAbstractItemModel::LayoutChangeHint hint)
{
    emit layoutAboutToBeChanged({}, hint);
    const QModelIndexList before = persistentIndexList();
    // The persistent indexes name proxy rows, so their model rows are noted while shown still has
    // the old order.
    std::vector<int> records;
    records.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex &held : before)
        records.push_back(shown[static_cast<size_t>(held.row())]);
    for (int row : shown)
        proxyOf[static_cast<size_t>(row)] = -1;
    shown = std::move(order);
    remapProxyRows(0);
    recountCost();
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        // Going from {4, 7, 9} to {9, 4}, an index on row 0 (record 4) moves to row 1, and one on
        // row 1 (record 7) becomes invalid.
        const int row = proxyOf[static_cast<size_t>(records[static_cast<size_t>(i)])];
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, hint);
    emit shownChanged();
}

// Must run before the model's rows change, while shown still matches them. The three lists are
// parallel: entry i of each is about the same persistent index.
void ShownRowsProxy::holdAcrossLayout()
{
    heldBefore = persistentIndexList();
    heldSourceRows.clear();
    heldSourceIndexes.clear();
    for (const QModelIndex &held : heldBefore) {
        const int row = shown[static_cast<size_t>(held.row())];
        heldSourceRows.push_back(row);
        heldSourceIndexes.emplace_back(rows->index(row, 0));
    }
}

std::vector<int> ShownRowsProxy::shownRenumbered(const std::vector<int> &newRowOfOld)
{
    for (int &row : heldSourceRows)
        row = static_cast<size_t>(row) < newRowOfOld.size() ? newRowOfOld[row] : -1;
    const auto count = static_cast<size_t>(rows->rowCount());
    std::vector<char> reached(count, 0);
    for (int now : newRowOfOld) {
        if (now >= 0 && static_cast<size_t>(now) < count)
            reached[static_cast<size_t>(now)] = 1;
    }
    // A row that no old row maps to is new: newRowOfOld {1, -1, 2} with four rows now gives added
    // {0, 3}, and shown {2, 0} becomes {2, 1}.
    std::vector<int> added;
    for (size_t row = 0; row < count; ++row) {
        if (!reached[row])
            added.push_back(static_cast<int>(row));
    }
    for (RowIndex *index : indexes)
        index->renumbered(newRowOfOld, added);
    std::vector<int> kept;
    kept.reserve(shown.size());
    for (int row : shown) {
        const int now = static_cast<size_t>(row) < newRowOfOld.size() ? newRowOfOld[row] : -1;
        if (now >= 0)
            kept.push_back(now);
    }
    showOnly(std::move(kept));
    return added;
}

// For a layout change without an old-to-new map: the model's own persistent indexes have followed
// it, and an invalid one gives -1.
void ShownRowsProxy::heldFromIndexes()
{
    for (size_t i = 0; i < heldSourceIndexes.size(); ++i)
        heldSourceRows[i] = heldSourceIndexes[i].isValid() ? heldSourceIndexes[i].row() : -1;
}

// Needs proxyOf rebuilt for the new order first. It emits nothing, so the layout signals are the
// caller's to send.
void ShownRowsProxy::releaseHeld()
{
    QModelIndexList after;
    for (int i = 0; i < heldBefore.size(); ++i) {
        const int row = heldSourceRows[static_cast<size_t>(i)];
        const int at = row >= 0 && static_cast<size_t>(row) < proxyOf.size()
            ? proxyOf[static_cast<size_t>(row)]
            : -1;
        // Qt pairs the two lists by position, so a hidden row adds an invalid index rather than
        // being left out.
        after.append(at < 0 ? QModelIndex() : index(at, heldBefore[i].column()));
    }
    changePersistentIndexList(heldBefore, after);
    heldBefore.clear();
    heldSourceIndexes.clear();
}

void ShownRowsProxy::hideRow(int sourceRow)
{
    const int row = proxyOf[static_cast<size_t>(sourceRow)];
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    shown.erase(shown.begin() + row);
    // remapProxyRows no longer reaches this row. Hiding 7 in {4, 7, 9} sets its place to -1 here,
    // and the remap then moves 9 to place 1.
    proxyOf[static_cast<size_t>(sourceRow)] = -1;
    remapProxyRows(static_cast<size_t>(row));
    costs.hide(sourceRow);
    endRemoveRows();
}

void ShownRowsProxy::emitChanged(int first, int last)
{
    // Neighbouring model rows may be scattered among the rows shown, so a range of 65 or more is
    // announced as the whole table.
    if (static_cast<size_t>(last - first + 1) > fewRows) {
        if (!shown.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    for (int row = first; row <= last; ++row) {
        const int at = proxyOf[static_cast<size_t>(row)];
        if (at >= 0)
            emit dataChanged(index(at, 0), index(at, columnCount() - 1));
    }
}

QModelIndex ShownRowsProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!rows || !proxyIndex.isValid() || static_cast<size_t>(proxyIndex.row()) >= shown.size())
        return QModelIndex();
    return rows->index(shown[static_cast<size_t>(proxyIndex.row())], proxyIndex.column());
}

QModelIndex ShownRowsProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    // A model row past the end of proxyOf counts as hidden.
    if (!sourceIndex.isValid() || static_cast<size_t>(sourceIndex.row()) >= proxyOf.size())
        return QModelIndex();
    const int row = proxyOf[static_cast<size_t>(sourceIndex.row())];
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QModelIndex ShownRowsProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ShownRowsProxy::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex ShownRowsProxy::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int ShownRowsProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown.size());
}

int ShownRowsProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !rows ? 0 : rows->columnCount();
}

bool ShownRowsProxy::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

Qt::ItemFlags ShownRowsProxy::flags(const QModelIndex &index) const
{
    return index.isValid() ? QAbstractProxyModel::flags(index) : Qt::NoItemFlags;
}

QVariant ShownRowsProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The columns' own names, even when no row is shown.
    return rows ? rows->headerData(section, orientation, role) : QVariant();
}

std::vector<int> ShownRowsProxy::shownOutside(int first, int last) const
{
    std::vector<int> staying;
    for (int row : shown) {
        if (row < first || row > last)
            staying.push_back(row);
    }
    return staying;
}

std::vector<char> ShownRowsProxy::shownMarks() const
{
    std::vector<char> marks(proxyOf.size(), 0);
    for (int row : shown)
        marks[static_cast<size_t>(row)] = 1;
    return marks;
}

void ShownRowsProxy::shownRemoved(int first, int last)
{
    const int count = last - first + 1;
    // The rows that left must already be out of shown, as one still there would keep its old
    // number. Removing 2 to 3 turns shown {5, 0} into {3, 0}.
    for (int &row : shown) {
        if (row > last)
            row -= count;
    }
    proxyOf.erase(proxyOf.begin() + first, proxyOf.begin() + last + 1);
    for (RowIndex *index : indexes)
        index->removed(first, last);
}

void ShownRowsProxy::shownInserted(int first, int last)
{
    const int count = last - first + 1;
    // Inserting 2 to 3 turns shown {5, 1} into {7, 1}. Places in shown do not move, so proxyOf
    // only gains entries of -1.
    for (int &row : shown) {
        if (row >= first)
            row += count;
    }
    proxyOf.insert(proxyOf.begin() + first, static_cast<size_t>(count), -1);
    for (RowIndex *index : indexes)
        index->inserted(first, last);
}
