#ifndef TRAINCOLUMNS_H
#define TRAINCOLUMNS_H

#include <cstdint>

// The data columns of a Trains row, in the file's order.
enum class TrainField { ReportingMark, RoadNumber, Type, Cost, Notes };

// The table's columns, in the view's order: Cost comes before Type, the reverse of the file.
enum TrainColumn {
    ReportingMarkColumn,
    RoadNumberColumn,
    CostColumn,
    TypeColumn,
    NotesColumn,
    TrainColumnCount
};

// The field a table column shows.
constexpr TrainField fieldOfColumn(int column)
{
    switch (column) {
    case RoadNumberColumn:
        return TrainField::RoadNumber;
    case CostColumn:
        return TrainField::Cost;
    case TypeColumn:
        return TrainField::Type;
    case NotesColumn:
        return TrainField::Notes;
    default:
        return TrainField::ReportingMark;
    }
}

// The field's place in "SELECT train_id, Reporting_Mark, Road_Num, Type, Cost, Notes".
constexpr int selectIndex(TrainField field)
{
    return static_cast<int>(field) + 1;
}

constexpr bool isTextField(TrainField field)
{
    return field == TrainField::ReportingMark || field == TrainField::Type
        || field == TrainField::Notes;
}

// The field's name in the table's header, the CSV heading and every message.
constexpr const char *fieldName(TrainField field)
{
    switch (field) {
    case TrainField::ReportingMark:
        return "Reporting Mark";
    case TrainField::RoadNumber:
        return "Road Number";
    case TrainField::Type:
        return "Type";
    case TrainField::Cost:
        return "Cost";
    case TrainField::Notes:
        break;
    }
    return "Notes";
}

// The largest number that a user may type into a number field, from 0 up; 0 for a text
// field. A value that another tool stored may lie beyond it, and is kept as it is.
constexpr uint64_t largestTyped(TrainField field)
{
    return field == TrainField::RoadNumber ? UINT32_MAX
        : field == TrainField::Cost        ? UINT16_MAX
                                           : 0;
}

#endif // TRAINCOLUMNS_H
