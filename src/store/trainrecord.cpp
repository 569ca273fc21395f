/*
 * Keeps one row's values in memory: either constructor fills all the fields, and a setter then
 * replaces a single value without checking it or writing anything to the file.
 */
#include "trainrecord.h"

#include <utility>

namespace {

// A std::string must not be built from a null pointer, so null has to be caught before the
// conversion.
std::string textOrEmpty(const char *text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

// The signed road number is kept modulo 2^32: -1 is held as 4294967295, and a cast back to int32_t
// gives -1 again.
TrainRecord::TrainRecord(int32_t id, const char *reportingMark, int32_t roadNumber,
                         const char *type, uint16_t cost, const char *notes)
    : reportingMark(textOrEmpty(reportingMark)),
      roadNumber(static_cast<uint32_t>(roadNumber)),
      type(textOrEmpty(type)),
      cost(cost),
      notes(textOrEmpty(notes)),
      id(id)
{
}

TrainRecord::TrainRecord(int32_t id, std::string reportingMark, uint32_t roadNumber,
                         std::string type, uint16_t cost, std::string notes)
    : reportingMark(std::move(reportingMark)),
      roadNumber(roadNumber),
      type(std::move(type)),
      cost(cost),
      notes(std::move(notes)),
      id(id)
{
}

int32_t TrainRecord::getId() const
{
    return id;
}

std::string TrainRecord::getReportingMark() const
{
    return reportingMark;
}

void TrainRecord::setReportingMark(std::string value)
{
    reportingMark = std::move(value);
}

uint32_t TrainRecord::getRoadNumber() const
{
    return roadNumber;
}

// Wraps a negative value just as the first constructor does.
void TrainRecord::setRoadNumber(int32_t value)
{
    roadNumber = static_cast<uint32_t>(value);
}

std::string TrainRecord::getType() const
{
    return type;
}

void TrainRecord::setType(std::string value)
{
    type = std::move(value);
}

uint16_t TrainRecord::getCost() const
{
    return cost;
}

void TrainRecord::setCost(uint16_t value)
{
    cost = value;
}

std::string TrainRecord::getNotes() const
{
    return notes;
}

void TrainRecord::setNotes(std::string value)
{
    notes = std::move(value);
}
