#include "findsortproxy.h"

#include "sortedorder.h"

#include <QDebug>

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
    // Only the type says that a model's rows are records: a view shows no rows rather than
    // rows read as what they are not.
    if (model)
        qWarning() << "FindSortProxy: a source model that is not a train table's rows is refused";
    setSourceModel(static_cast<TrainRows *>(nullptr));
}

void FindSortProxy::setSourceModel(TrainRows *rows)
{
    beginResetModel();
    for (const QMetaObject::Connection &connection : connections)
        disconnect(connection);
    connections.clear();
    useRows(rows);
    finder = rows ? std::make_unique<RowFinder>(*rows) : nullptr;
    if (finder) {
        finder->setStepRows(findStepRows);
        finder->setText(findString);
        connect(finder.get(), &RowFinder::finished, this, &FindSortProxy::showFound);
    }
    // The sort and the find stay as the header and the field show them; rebuild sorts.
    sorted = rows ? std::make_unique<SortedOrder>(*rows) : nullptr;
    // Both follow every batch of the model's rows as indexes, after the costs.
    if (rows) {
        addIndex(*sorted);
        addIndex(*finder);
    }
    connectSource();
    rebuild();
    endResetModel();
    emit shownChanged();
}

void FindSortProxy::connectSource()
{
    TrainRows *rows = trainRows();
    if (!rows)
        return;
    using Proxy = FindSortProxy;
    using Rows = TrainRows;
    connections = {
        connect(rows, &Rows::rowsAboutToBeRemoved, this, &Proxy::sourceRowsAboutToBeRemoved),
        connect(rows, &Rows::rowsRemoved, this, &Proxy::sourceRowsRemoved),
        connect(rows, &Rows::rowsInserted, this, &Proxy::sourceRowsInserted),
        connect(rows, &Rows::dataChanged, this, &Proxy::sourceDataChanged),
        connect(rows, &Rows::rowsChanged, this, &Proxy::sourceRowsChanged),
        connect(rows, &Rows::layoutAboutToBeChanged, this, &Proxy::sourceLayoutAboutToBeChanged),
        connect(rows, &Rows::rowsRenumbered, this, &Proxy::sourceRowsRenumbered),
        connect(rows, &Rows::layoutChanged, this, &Proxy::sourceLayoutChanged),
        connect(rows, &Rows::modelAboutToBeReset, this, &Proxy::sourceAboutToBeReset),
        connect(rows, &Rows::modelReset, this, &Proxy::sourceReset),
        connect(rows, &QObject::destroyed, this,
                [this] { setSourceModel(static_cast<TrainRows *>(nullptr)); }),
    };
}

void FindSortProxy::rebuild()
{
    own.clear();
    if (!finder) {
        showAnew({});
        return;
    }
    // Nothing is read for the rows shown but what the sort and a find typed need: the costs
    // are read once asked for, the cells folded once searched.
    finder->stop();
    finder->forget();
    sorted->sortBy(column, direction);
    showAnew(filtered(sorted->rows()));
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

std::vector<int> FindSortProxy::filtered(std::vector<int> rows) const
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
        showRow(row,
                sorted->placeAmong(shownRows(), row, [this](int other) { return isOwn(other); }));
    if (!rows.empty())
        emit shownChanged();
}

std::vector<int> FindSortProxy::walked(const std::vector<char> &batch,
                                       const std::vector<char> &visible) const
{
    // The full order is exact already: one pass over it, no sort.
    std::vector<int> result;
    result.reserve(shownRows().size());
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
    return own.keptIn(shownRows(), std::move(result),
                      [&](int row) { return batch[static_cast<size_t>(row)] == 0; });
}

void FindSortProxy::placeFew(const std::vector<int> &rows)
{
    std::vector<int> waiting;
    for (int row : rows) {
        const bool visible = matches(row);
        if (isShown(row) && !visible)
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
        const int from = shownAt(row);
        // A row already in order stays, also beside the user's own rows.
        if (from >= 0 && sorted->inPlace(shownRows(), static_cast<size_t>(from), skipped)) {
            waiting.pop_back();
            continue;
        }
        const size_t place = sorted->placeAmong(shownRows(), row, skipped);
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
    const bool written = trainRows()->setData(source, value, role);
    editedRow = -1;
    return written;
}

void FindSortProxy::sort(int sortColumn, Qt::SortOrder order)
{
    if (!trainRows())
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
    if (!trainRows())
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
    relayout(
        own.keptIn(shownRows(), std::move(found), [this](int row) { return finder->found(row); }),
        QAbstractItemModel::NoLayoutChangeHint);
}

void FindSortProxy::reveal(int sourceRow)
{
    if (!trainRows() || sourceRow < 0 || sourceRow >= listRows())
        return;
    if (!isShown(sourceRow))
        showRows({sourceRow});
    own.add(sourceRow);
}

void FindSortProxy::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    std::vector<int> leaving;
    for (int row = first; row <= last; ++row) {
        if (isShown(row))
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
    own.removed(first, last);
}

void FindSortProxy::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    const int count = last - first + 1;
    // Placed in the full order once; the rows shown are taken from it.
    shownInserted(first, last);
    own.inserted(first, last);
    if (static_cast<size_t>(count) <= fewRows) {
        std::vector<int> rows(static_cast<size_t>(count));
        std::iota(rows.begin(), rows.end(), first);
        showRows(matching(std::move(rows)));
        return;
    }
    std::vector<char> batch(static_cast<size_t>(listRows()), 0);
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

void FindSortProxy::sourceRowsChanged(const RowRuns &runs)
{
    std::vector<int> rows;
    for (const auto &[first, last] : runs) {
        for (int row = first; row <= last; ++row)
            rows.push_back(row);
    }
    if (rows.empty())
        return;
    // The full order stays exact for the next find, whatever the rows shown do.
    indexesChanged(runs);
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
            std::vector<char> batch(static_cast<size_t>(listRows()), 0);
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
    const std::vector<int> added = shownRenumbered(newRowOfOld);
    own.renumbered(newRowOfOld);
    // The new rows are in the full order already: the rows shown are taken from it.
    std::vector<char> batch(static_cast<size_t>(listRows()), 0);
    for (int row : added)
        batch[static_cast<size_t>(row)] = 1;
    showOnly(walked(batch, shownMarks()));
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

// Opens the reset that sourceReset() closes, so the lists are rebuilt while views expect no valid
// rows.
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
