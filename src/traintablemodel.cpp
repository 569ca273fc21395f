#include "traintablemodel.h"

#include "dbaccess.h"
#include "trainrecord.h"

#include <QDebug>

namespace {

enum Column { ReportingMark, RoadNumber, Cost, Type, Notes, ColumnCount };

QString fromRecordText(const std::string &text)
{
    // Shown up to the first zero byte, as the text reader of a C string would.
    return QString::fromUtf8(text.c_str());
}

} // namespace

TrainTableModel::TrainTableModel(DBAccess *db, QObject *parent)
    : QAbstractTableModel(parent), db(db)
{
}

TrainTableModel::~TrainTableModel() = default;

int TrainTableModel::rowCount(const QModelIndex &) const
{
    try {
        return db->getRecordCount();
    } catch (const DBException &) {
        // Views ask on every paint; an exception must not reach Qt's event handling.
        return db->getListSize();
    }
}

int TrainTableModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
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
    case ReportingMark:
        return fromRecordText(record->getReportingMark());
    case RoadNumber:
        return QVariant(static_cast<uint>(record->getRoadNumber()));
    case Cost:
        return QVariant(static_cast<int>(record->getCost()));
    case Type:
        return fromRecordText(record->getType());
    case Notes:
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
    if (role == Qt::EditRole) {
        const TrainRecord previous = *record;
        switch (index.column()) {
        case ReportingMark:
            record->setReportingMark(value.toString().toStdString());
            break;
        case RoadNumber:
            record->setRoadNumber(static_cast<int32_t>(static_cast<uint32_t>(value.toLongLong())));
            break;
        case Cost:
            record->setCost(static_cast<uint16_t>(value.toInt()));
            break;
        case Type:
            record->setType(value.toString().toStdString());
            break;
        case Notes:
            record->setNotes(value.toString().toStdString());
            break;
        default:
            break;
        }
        try {
            db->updateRecord(record);
        } catch (const DBException &e) {
            // The file kept the old row, so memory and the cell must show it too.
            *record = previous;
            qDebug() << e.getMessage();
            emit writeFailed(QString::fromUtf8(e.getMessage()));
            return false;
        }
    }
    emit dataChanged(index, index);
    return true;
}

QVariant TrainTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    switch (section) {
    case ReportingMark:
        return QStringLiteral("Reporting Mark");
    case RoadNumber:
        return QStringLiteral("Road Number");
    case Cost:
        return QStringLiteral("Cost");
    case Type:
        return QStringLiteral("Type");
    case Notes:
        return QStringLiteral("Notes");
    default:
        return QVariant();
    }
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
