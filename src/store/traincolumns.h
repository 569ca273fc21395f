#ifndef TRAINCOLUMNS_H
#define TRAINCOLUMNS_H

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

#endif // TRAINCOLUMNS_H
