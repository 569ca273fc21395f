/*
 * Hands its message to DBException, so handlers of that type catch refusals too.
 */
#include "steprefused.h"

#include <utility>

StepRefused::StepRefused(std::string message) : DBException(std::move(message)) { }
