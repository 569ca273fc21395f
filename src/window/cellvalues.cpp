/*
 * Sorts a value into integer, real or text by its type, not its content: the string "12" stays
 * text.
 */
#include "cellvalues.h"

CellValue CellValues::of(const QVariant &value)
{
    CellValue cell;
    switch (value.userType()) {
    case QMetaType::UnknownType:
        // An invalid variant leaves the cell as CellValue's constructor made it.
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        cell.kind = CellValue::Kind::Integer;
        cell.number = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        cell.kind = CellValue::Kind::Real;
        cell.real = value.toDouble();
        break;
    default:
        // A null string still becomes an empty text, while a null of another type that reaches
        // this branch leaves the cell as constructed.
        if (value.isNull() && value.userType() != QMetaType::QString)
            break;
        cell.kind = CellValue::Kind::Text;
        cell.text = value.toString().toStdString();
        break;
    }
    return cell;
}
