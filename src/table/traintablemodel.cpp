#include "traintablemodel.h"

#include "dbaccess.h"
#include "traincolumns.h"
#include "trainrecord.h"

#include <QDebug>

namespace {

QString fromRecordText(const std::string &text)
{
    // Whole, zero bytes included, so that an edit at its end keeps what comes after them.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

TrainTableModel::TrainTableModel(DBAccess *db, QObject *parent)
    : QAbstractTableModel(parent), db(db)
{
}

TrainTableModel::~TrainTableModel() = default;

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
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const TrainRecord *record = db->getRecord(index.row());
    if (!record) {
        qDebug() << "ERROR: TrainRecord NULL.  Row " << index.row();
        return QVariant();
    }
    switch (index.column()) {
    case ReportingMarkColumn:
        return fromRecordText(record->getReportingMark());
    case RoadNumberColumn:
        return QVariant(static_cast<uint>(record->getRoadNumber()));
    case CostColumn:
        return QVariant(static_cast<int>(record->getCost()));
    case TypeColumn:
        return fromRecordText(record->getType());
    case NotesColumn:
        return fromRecordText(record->getNotes());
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
    QPersistentModelIndex edited(index);
    QVariantList before;
    if (role == Qt::EditRole) {
        for (int column = 0; column < TrainColumnCount; ++column)
            before << data(this->index(index.row(), column));
        // The edit is meant for the record the user sees in that row, found by its train_id.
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
    }
    emit dataChanged(edited, edited);
    // The row as written may bring what another program put in its other cells meanwhile,
    // which no follow will announce: the record already holds it.
    for (int column = 0; column < before.size() && edited.isValid(); ++column) {
        if (column != edited.column()
            && data(this->index(edited.row(), column)) != before[column]) {
            emit dataChanged(this->index(edited.row(), 0),
                             this->index(edited.row(), TrainColumnCount - 1));
            break;
        }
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
    else if (field == TrainField::RoadNumber)
        // Stored as its value, so that other programs and ORDER BY see no negative number.
        db->updateNumber(record, field, static_cast<uint32_t>(value.toLongLong()));
    else
        db->updateNumber(record, field, static_cast<uint16_t>(value.toInt()));
}

QVariant TrainTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    switch (section) {
    case ReportingMarkColumn:
        return QStringLiteral("Reporting Mark");
    case RoadNumberColumn:
        return QStringLiteral("Road Number");
    case CostColumn:
        return QStringLiteral("Cost");
    case TypeColumn:
        return QStringLiteral("Type");
    case NotesColumn:
        return QStringLiteral("Notes");
    default:
        return QVariant();
    }
}

const TrainRecord *TrainTableModel::record(int row) const
{
    return row >= 0 && row < db->getListSize() ? db->getRecord(row) : nullptr;
}

Qt::ItemFlags TrainTableModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void TrainTableModel::newRecordAdded()
{
    // The record is already in the file and the list: a count that cannot be read just now
    // (another program took the file) must not keep the table from showing it.
    const int row = rowCount() - 1;
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
    emit dataChanged(QModelIndex(), QModelIndex());
}

void TrainTableModel::removeRecord(int row)
{
    TrainRecord *record = db->getRecord(row);
    if (!record)
        return;
    // Deleted first, so that a failure leaves the row shown; the views then learn of a
    // change already made, as with newRecordAdded.
    db->deleteRecord(record);
    beginRemoveRows(QModelIndex(), row, row);
    endRemoveRows();
    emit dataChanged(QModelIndex(), QModelIndex());
}

bool TrainTableModel::follow()
{
    db->dropFollow();
    for (;;) {
        switch (followStep()) {
        case FollowStatus::Reading:
            continue;
        case FollowStatus::Followed:
            return true;
        case FollowStatus::Locked:
            // Shown as last read; the timer tries again.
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
    following = true;
    const FollowStatus status = db->followStep(*this);
    following = false;
    if (status == FollowStatus::Followed)
        emit followed();
    return status;
}

QString TrainTableModel::followFailure() const
{
    return QString::fromStdString(db->followFailure());
}

bool TrainTableModel::isFollowing() const
{
    return following;
}

void TrainTableModel::aboutToRemove(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void TrainTableModel::removed()
{
    endRemoveRows();
}

void TrainTableModel::aboutToRemoveScattered()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TrainTableModel::removedScattered(const std::vector<int> &newRow)
{
    // The selection, the current cell and open editors stay on their records.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &held : before) {
        const int row = newRow[static_cast<size_t>(held.row())];
        after.append(row < 0 ? QModelIndex() : index(row, held.column()));
    }
    changePersistentIndexList(before, after);
    emit rowsRenumbered(newRow);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TrainTableModel::changed(int first, int last)
{
    emit dataChanged(index(first, 0), index(last, TrainColumnCount - 1));
}

void TrainTableModel::aboutToAppend(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void TrainTableModel::appended()
{
    endInsertRows();
}
