#include "findsortproxy.h"

#include "sortedorder.h"
#include "traintablemodel.h"

#include <algorithm>
#include <numeric>

namespace {

// Up to this many rows change by their own signals; more take one layout change. Each one
// by itself costs a pass over the rows shown, as the layout change does once.
constexpr size_t fewRows = 8;

} // namespace

FindSortProxy::FindSortProxy(QObject *parent) : ShownRowsProxy(parent) { }

FindSortProxy::~FindSortProxy() = default;

void FindSortProxy::setSourceModel(QAbstractItemModel *model)
{
    auto *trains = qobject_cast<TrainTableModel *>(model);
    Q_ASSERT(trains || !model);
    beginResetModel();
    for (const QMetaObject::Connection &connection : connections)
        disconnect(connection);
    connections.clear();
    train = trains;
    QAbstractProxyModel::setSourceModel(trains);
    finder = trains ? std::make_unique<RowFinder>(*trains) : nullptr;
    if (finder) {
        finder->setStepRows(findStepRows);
        finder->setText(findString);
        connect(finder.get(), &RowFinder::finished, this, &FindSortProxy::showFound);
    }
    // The sort and the find stay as the header and the field show them.
    sorted = trains ? std::make_unique<SortedOrder>(*trains) : nullptr;
    if (sorted)
        sorted->sortBy(column, direction);
    connectSource();
    rebuild();
    endResetModel();
    emit shownChanged();
}

void FindSortProxy::connectSource()
{
    if (!train)
        return;
    using Proxy = FindSortProxy;
    using Model = TrainTableModel;
    connections = {
        connect(train, &Model::rowsAboutToBeRemoved, this, &Proxy::sourceRowsAboutToBeRemoved),
        connect(train, &Model::rowsRemoved, this, &Proxy::sourceRowsRemoved),
        connect(train, &Model::rowsInserted, this, &Proxy::sourceRowsInserted),
        connect(train, &Model::dataChanged, this, &Proxy::sourceDataChanged),
        connect(train, &Model::rowsChanged, this, &Proxy::sourceRowsChanged),
        connect(train, &Model::layoutAboutToBeChanged, this, &Proxy::sourceLayoutAboutToBeChanged),
        connect(train, &Model::rowsRenumbered, this, &Proxy::sourceRowsRenumbered),
        connect(train, &Model::layoutChanged, this, &Proxy::sourceLayoutChanged),
        connect(train, &Model::modelAboutToBeReset, this, &Proxy::sourceAboutToBeReset),
        connect(train, &Model::modelReset, this, &Proxy::sourceReset),
        connect(train, &QObject::destroyed, this, [this] { setSourceModel(nullptr); }),
    };
}

void FindSortProxy::rebuild()
{
    if (finder)
        finder->stop();
    shown.clear();
    own.clear();
    if (sorted)
        sorted->clear();
    costs.clear();
    proxyOf.clear();
    if (!train)
        return;
    const int rows = train->rowCount();
    costs.read(*train);
    finder->texts().clear();
    sorted->sortBy(sorted->column(), sorted->direction());
    shown = filtered(sorted->rows());
    proxyOf.assign(static_cast<size_t>(rows), -1);
    remapProxyRows(0);
    recountCost();
}

bool FindSortProxy::matches(int sourceRow) const
{
    return finder->matches(sourceRow);
}

std::vector<int> FindSortProxy::matching(std::vector<int> rows) const
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int row) { return !matches(row); }),
               rows.end());
    return rows;
}

std::vector<int> FindSortProxy::filtered(const std::vector<int> &rows) const
{
    if (finder->isEmpty())
        return rows;
    std::vector<int> kept;
    for (int row : rows) {
        if (matches(row))
            kept.push_back(row);
    }
    return kept;
}

void FindSortProxy::showRows(const std::vector<int> &rows)
{
    // A few rows, each placed among the rows in order; more come through walked().
    for (int row : rows)
        showRow(row, sorted->placeAmong(shown, row, [this](int other) { return isOwn(other); }));
    if (!rows.empty())
        emit shownChanged();
}

std::vector<int> FindSortProxy::walked(const std::vector<char> &batch,
                                       const std::vector<char> &visible) const
{
    // The full order is exact already: one pass over it, no sort.
    std::vector<int> result;
    result.reserve(shown.size());
    const bool anyOwn = !own.empty();
    for (int row : sorted->rows()) {
        const auto at = static_cast<size_t>(row);
        if (anyOwn && isOwn(row))
            continue;
        if (batch[at] ? matches(row) : visible[at] != 0)
            result.push_back(row);
    }
    if (!anyOwn)
        return result;
    return own.keptIn(shown, std::move(result),
                      [&](int row) { return batch[static_cast<size_t>(row)] == 0; });
}

void FindSortProxy::placeFew(const std::vector<int> &rows)
{
    std::vector<int> waiting;
    for (int row : rows) {
        const bool visible = matches(row);
        if (proxyOf[static_cast<size_t>(row)] >= 0 && !visible)
            hideRow(row);
        else if (visible)
            // Unsorted too: a row that was the user's own may stand out of the list's order.
            waiting.push_back(row);
    }
    // A row still waiting holds new values at its old place: no search may go by it.
    const auto skipped = [&](int other) {
        return isOwn(other) || std::find(waiting.begin(), waiting.end(), other) != waiting.end();
    };
    while (!waiting.empty()) {
        const int row = waiting.back();
        const int from = proxyOf[static_cast<size_t>(row)];
        // A row already in order stays, also beside the user's own rows.
        if (from >= 0 && sorted->inPlace(shown, static_cast<size_t>(from), skipped)) {
            waiting.pop_back();
            continue;
        }
        const size_t place = sorted->placeAmong(shown, row, skipped);
        waiting.pop_back();
        if (from < 0) {
            showRow(row, place);
            continue;
        }
        const int to = static_cast<int>(place) > from ? static_cast<int>(place) - 1
                                                      : static_cast<int>(place);
        if (to != from)
            moveRow(from, to);
    }
}

bool FindSortProxy::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex source = mapToSource(index);
    if (!source.isValid())
        return false;
    editedRow = source.row();
    const bool written = train->setData(source, value, role);
    editedRow = -1;
    return written;
}

void FindSortProxy::sort(int sortColumn, Qt::SortOrder order)
{
    if (!train)
        return;
    own.clear();
    sorted->sortBy(sortColumn, order);
    column = sorted->column();
    direction = order;
    if (finder->isRunning()) {
        finder->restart();
        return;
    }
    relayout(filtered(sorted->rows()));
}

void FindSortProxy::setFindText(const QString &text)
{
    findString = text;
    if (!train)
        return;
    own.clear();
    finder->setText(text);
    if (finder->isEmpty()) {
        finder->stop();
        relayout(sorted->rows(), QAbstractItemModel::NoLayoutChangeHint);
        return;
    }
    finder->start();
}

bool FindSortProxy::isFinding() const
{
    return finder && finder->isRunning();
}

void FindSortProxy::setFindStepRows(int rows)
{
    findStepRows = rows;
    if (finder)
        finder->setStepRows(rows);
}

void FindSortProxy::showFound()
{
    std::vector<int> found;
    for (int row : sorted->rows()) {
        if (finder->found(row))
            found.push_back(row);
    }
    // A find under way when the user's own row came keeps it where it is.
    relayout(own.keptIn(shown, std::move(found), [this](int row) { return finder->found(row); }),
             QAbstractItemModel::NoLayoutChangeHint);
}

void FindSortProxy::reveal(int sourceRow)
{
    if (!train || sourceRow < 0 || static_cast<size_t>(sourceRow) >= proxyOf.size())
        return;
    if (proxyOf[static_cast<size_t>(sourceRow)] < 0)
        showRows({sourceRow});
    own.add(sourceRow);
}

void FindSortProxy::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    std::vector<int> leaving;
    for (int row = first; row <= last; ++row) {
        if (proxyOf[static_cast<size_t>(row)] >= 0)
            leaving.push_back(row);
    }
    if (leaving.size() <= fewRows) {
        for (int row : leaving)
            hideRow(row);
    } else {
        relayout(shownOutside(first, last), QAbstractItemModel::NoLayoutChangeHint);
    }
    if (!leaving.empty())
        emit shownChanged();
}

void FindSortProxy::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    shownRemoved(first, last);
    sorted->removed(first, last);
    own.removed(first, last);
    finder->texts().removed(first, last);
    if (finder->isRunning())
        finder->restart();
}

void FindSortProxy::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    shownInserted(first, last);
    // Placed in the full order once; the rows shown are taken from it.
    sorted->inserted(first, last);
    own.inserted(first, last);
    finder->texts().inserted(first, last);
    if (finder->isRunning())
        finder->restart();
    if (static_cast<size_t>(count) <= fewRows) {
        std::vector<int> rows(static_cast<size_t>(count));
        std::iota(rows.begin(), rows.end(), first);
        showRows(matching(std::move(rows)));
        return;
    }
    std::vector<char> batch(proxyOf.size(), 0);
    std::fill(batch.begin() + first, batch.begin() + last + 1, 1);
    relayout(walked(batch, shownMarks()), QAbstractItemModel::NoLayoutChangeHint);
}

void FindSortProxy::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // The rows were placed when their batch came; the cells shown are read again.
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    emitChanged(topLeft.row(), bottomRight.row());
}

void FindSortProxy::sourceRowsChanged(const std::vector<std::pair<int, int>> &runs)
{
    std::vector<int> rows;
    for (const auto &[first, last] : runs) {
        for (int row = first; row <= last; ++row) {
            costs.changed(*train, row, proxyOf[static_cast<size_t>(row)] >= 0);
            rows.push_back(row);
        }
        finder->texts().changed(first, last);
    }
    if (rows.empty())
        return;
    // The full order stays exact for the next find, whatever the rows shown do.
    sorted->changed(rows);
    if (finder->isRunning())
        finder->restart();
    // The user's own edit stays where it is; any other change takes its place.
    const bool ownEdit = rows.size() == 1 && rows.front() == editedRow;
    if (ownEdit) {
        own.add(editedRow);
    } else {
        for (const auto &[first, last] : runs)
            own.drop(first, last);
        if (rows.size() <= fewRows) {
            placeFew(rows);
        } else {
            std::vector<char> batch(proxyOf.size(), 0);
            for (int row : rows)
                batch[static_cast<size_t>(row)] = 1;
            // Unchanged rows keep their place; the user's own rows stay below them.
            relayout(walked(batch, shownMarks()), QAbstractItemModel::NoLayoutChangeHint);
        }
    }
    emit shownChanged();
}

void FindSortProxy::sourceLayoutAboutToBeChanged()
{
    // The model's renumbering is no sort; an order read again gives no hint either.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    holdAcrossLayout();
    renumbered = false;
}

void FindSortProxy::sourceRowsRenumbered(const std::vector<int> &newRowOfOld)
{
    renumbered = true;
    const auto rows = static_cast<size_t>(train->rowCount());
    shown = SortedOrder::renumberedRows(shown, newRowOfOld);
    renumberHeld(newRowOfOld);
    std::vector<int> added = costs.renumbered(*train, newRowOfOld);
    finder->texts().renumbered(newRowOfOld);
    sorted->renumbered(newRowOfOld, added);
    own.renumbered(newRowOfOld);
    if (finder->isRunning())
        finder->restart();
    // The new rows are in the full order already: the rows shown are taken from it.
    std::vector<char> batch(rows, 0);
    for (int row : added)
        batch[static_cast<size_t>(row)] = 1;
    proxyOf.assign(rows, -1);
    shown = walked(batch, shownMarks());
    remapProxyRows(0);
}

void FindSortProxy::sourceLayoutChanged()
{
    if (!renumbered) {
        // An order this proxy cannot follow row by row: read again, records kept by index.
        heldFromIndexes();
        rebuild();
    }
    recountCost();
    releaseHeld();
    renumbered = false;
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    emit shownChanged();
}

void FindSortProxy::sourceAboutToBeReset()
{
    beginResetModel();
}

void FindSortProxy::sourceReset()
{
    rebuild();
    endResetModel();
    emit shownChanged();
}
