#ifndef EXTRAVALUES_H
#define EXTRAVALUES_H

#include "storedvalues.h"

#include <string>
#include <vector>

// The columns another tool added to Trains beyond the six known ones, with their values as
// stored: names.size() values a row, in the order of the rows they belong to. Kept so that a
// Delete's undo puts back each row whole.
struct ExtraValues
{
    std::vector<std::string> names;
    StoredValues values;
};

#endif // EXTRAVALUES_H
