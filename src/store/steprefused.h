#ifndef STEPREFUSED_H
#define STEPREFUSED_H

#include "dbexception.h"

#include <string>

// An undo or redo that would overwrite another program's work: nothing was written, and the
// message says what changed in the file.
class StepRefused : public DBException
{
public:
    explicit StepRefused(std::string message);
};

#endif // STEPREFUSED_H
