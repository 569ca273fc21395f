#ifndef CELLVALUES_H
#define CELLVALUES_H

#include "blockchange.h"

#include <QVariant>

// The values the table's cells give and take, as a block write stores them.
class CellValues
{
public:
    // A value of the model's edit role: a text as UTF-8, a number as it is.
    static CellValue of(const QVariant &value);
};

#endif // CELLVALUES_H
