#include "traintablemodel.h"

#include "celltext.h"
#include "dbaccess.h"
#include "traincolumns.h"
#include "trainrecord.h"
#include "wholenumbervalidator.h"

#include <QDebug>

#include <optional>
#include <string_view>

namespace {

QString fromRecordText(std::string_view text)
{
    // Whole, zero bytes included, so that an edit at its end keeps what comes after them.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// A cell shows the start of a long text; the editor gets it whole.
QString recordText(std::string_view text, int role)
{
    return role == Qt::DisplayRole ? cellText(text) : fromRecordText(text);
}

// A whole number (NULL as 0) as an integer; anything else another tool stored as its text.
QVariant recordNumber(const StoredNumber &number, int role)
{
    if (number.isWhole())
        return QVariant(static_cast<qlonglong>(number.integer()));
    return recordText(numberText(number), role);
}

// The number that the user typed, checked as the cell's editor checks it; none for a value
// the editor would refuse.
std::optional<int64_t> typedNumber(TrainField field, const QVariant &value)
{
    QString text = value.toString();
    int position = 0;
    const WholeNumberValidator check(largestTyped(field), nullptr);
    if (check.validate(text, position) != QValidator::Acceptable)
        return std::nullopt;
    return static_cast<int64_t>(text.toULongLong());
}

} // namespace

TrainTableModel::TrainTableModel(DBAccess *db, QObject *parent) : TrainRows(parent), db(db)
{
    qRegisterMetaType<Totals>();
    qRegisterMetaType<std::vector<int>>();
    qRegisterMetaType<RowRuns>();
    db->setListener(this);
}

TrainTableModel::~TrainTableModel()
{
    db->setListener(nullptr);
}

int TrainTableModel::rowCount(const QModelIndex &) const
{
    // The rows announced so far: rows another program added or deleted count once a follow
    // has announced them, so no row is shown empty and no record is out of reach.
    return db->getListSize();
}

int TrainTableModel::columnCount(const QModelIndex &) const
{
    return TrainColumnCount;
}

QVariant TrainTableModel::data(const QModelIndex &index, int role) const
{
    // Figures line up by their last digit, as in the printed inventory.
    if (role == Qt::TextAlignmentRole) {
        const bool figure = index.column() == RoadNumberColumn || index.column() == CostColumn;
        // As an int: the views read it with toInt().
        return static_cast<int>(Qt::AlignVCenter | (figure ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const TrainRecord *record = db->getRecord(index.row());
    if (!record) {
        qDebug() << "ERROR: TrainRecord NULL.  Row " << index.row();
        return QVariant();
    }
    switch (index.column()) {
    case ReportingMarkColumn:
        return recordText(record->getReportingMark(), role);
    case RoadNumberColumn:
        return recordNumber(record->getRoadNumber(), role);
    case CostColumn:
        return recordNumber(record->getCost(), role);
    case TypeColumn:
        return recordText(record->getType(), role);
    case NotesColumn:
        return recordText(record->getNotes(), role);
    default:
        return QVariant();
    }
}

bool TrainTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Without a record there is nothing to change, for any role, nor a cell to announce.
    TrainRecord *record = index.isValid() ? db->getRecord(index.row()) : nullptr;
    if (!record)
        return false;
    if (role != Qt::EditRole) {
        emit dataChanged(index, index);
        return true;
    }
    // A number the editor would refuse is not written, and not cut to one it would take.
    const TrainField field = fieldOfColumn(index.column());
    if (!isTextField(field) && !typedNumber(field, value))
        return false;
    // The edit is meant for the record the user sees in that row, found by its train_id.
    // The data store announces the row as written, with what another program put in its
    // other cells meanwhile.
    try {
        writeCell(record, index.column(), value);
    } catch (const DBException &e) {
        // The record is only changed once the file holds the change. A row that another
        // program deleted leaves the table.
        qDebug() << e.getMessage();
        follow();
        emit writeFailed(QString::fromUtf8(e.getMessage()));
        return false;
    }
    return true;
}

void TrainTableModel::writeCell(TrainRecord *record, int column, const QVariant &value)
{
    // Only the edited column is written; the rest of the row stays as the file holds it.
    if (column < 0 || column >= TrainColumnCount)
        return;
    const TrainField field = fieldOfColumn(column);
    if (isTextField(field))
        db->updateText(record, field, value.toString().toStdString());
    else if (const std::optional<int64_t> number = typedNumber(field, value))
        // Stored as its value, so that other programs and ORDER BY see no negative number.
        db->updateNumber(record, field, *number);
}

QVariant TrainTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= TrainColumnCount)
        return QVariant();
    return QString::fromLatin1(fieldName(fieldOfColumn(section)));
}

Qt::ItemFlags TrainTableModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

const TrainRecord *TrainTableModel::record(int row) const
{
    return row >= 0 && row < db->getListSize() ? db->record(row) : nullptr;
}

void TrainTableModel::removeRecord(int row)
{
    db->deleteRecords({row});
}

bool TrainTableModel::follow()
{
    db->dropFollow();
    for (;;) {
        switch (followStep()) {
        case FollowStatus::Reading:
        case FollowStatus::Interrupted:
            continue;
        case FollowStatus::Followed:
            return true;
        case FollowStatus::Locked:
            // Shown as last read; the next follow tries again.
            db->dropFollow();
            return false;
        case FollowStatus::Unchanged:
        case FollowStatus::Failed:
            return false;
        }
    }
}

FollowStatus TrainTableModel::followStep()
{
    const FollowStatus status = db->followStep();
    if (status == FollowStatus::Followed)
        emit followed();
    return status;
}

QString TrainTableModel::followFailure() const
{
    return QString::fromStdString(db->followFailure());
}

bool TrainTableModel::followTooSlow() const
{
    return db->followTooSlow();
}

void TrainTableModel::aboutToInsert(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void TrainTableModel::inserted()
{
    endInsertRows();
}

void TrainTableModel::aboutToRemove(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void TrainTableModel::removed()
{
    endRemoveRows();
}

void TrainTableModel::aboutToRenumber()
{
    // Rows come and go; those that stay keep their order, which is no sort.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

void TrainTableModel::renumbered(const std::vector<int> &newRowOfOld)
{
    // The selection, the current cell and open editors stay on their records.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &held : before) {
        const int row = newRowOfOld[static_cast<size_t>(held.row())];
        after.append(row < 0 ? QModelIndex() : index(row, held.column()));
    }
    changePersistentIndexList(before, after);
    emit rowsRenumbered(newRowOfOld);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

void TrainTableModel::changed(const std::vector<std::pair<int, int>> &runs)
{
    emit rowsChanged(runs);
    // Past a few runs, one range for all: a view repaints what it shows either way.
    constexpr size_t fewRuns = 64;
    if (runs.size() > fewRuns) {
        emit dataChanged(index(runs.front().first, 0),
                         index(runs.back().second, TrainColumnCount - 1));
        return;
    }
    for (const auto &[first, last] : runs)
        emit dataChanged(index(first, 0), index(last, TrainColumnCount - 1));
}

void TrainTableModel::aboutToReset()
{
    beginResetModel();
}

void TrainTableModel::reset()
{
    endResetModel();
}

void TrainTableModel::totalsUpdated(const Totals &totals)
{
    emit totalsChanged(totals);
}
