/*
 * Builds and changes in-memory rows of Trains and gives them their memory. The constructors take
 * the texts as C strings, views or strings, and setters then replace single values. Creating a
 * record with new takes a slot from one process-wide pool, and delete returns it there.
 */
#include "trainrecord.h"

#include "recordpool.h"

#include <new>
#include <utility>

namespace {

static_assert(alignof(TrainRecord) <= alignof(void *), "the pool aligns its slots as pointers");

// Never destroyed: a record may outlive every other static object.
RecordPool &pool()
{
    static RecordPool *records = new RecordPool(sizeof(TrainRecord), 1024);
    return *records;
}

std::string_view textOrEmpty(const char *text)
{
    // A string_view made from a null pointer is undefined behaviour, so null becomes an empty
    // view. Any other text ends at its first zero byte.
    return text ? std::string_view(text) : std::string_view();
}

} // namespace

TrainRecord::TrainRecord(int32_t id, const char *reportingMark, StoredNumber roadNumber,
                         const char *type, StoredNumber cost, const char *notes)
    : notes(textOrEmpty(notes)),
      reportingMark(textOrEmpty(reportingMark)),
      type(textOrEmpty(type)),
      roadNumber(std::move(roadNumber)),
      cost(std::move(cost)),
      id(id)
{
}

TrainRecord::TrainRecord(int32_t id, std::string_view reportingMark, StoredNumber roadNumber,
                         std::string_view type, StoredNumber cost, std::string_view notes)
    : notes(notes),
      reportingMark(reportingMark),
      type(type),
      roadNumber(std::move(roadNumber)),
      cost(std::move(cost)),
      id(id)
{
}

// Only the notes and the numbers are moved; the mark and type reach SharedText as lvalues, so
// their strings are not given up.
TrainRecord::TrainRecord(int32_t id, std::string reportingMark, StoredNumber roadNumber,
                         std::string type, StoredNumber cost, std::string notes)
    : notes(std::move(notes)),
      reportingMark(reportingMark),
      type(type),
      roadNumber(std::move(roadNumber)),
      cost(std::move(cost)),
      id(id)
{
}

int32_t TrainRecord::getId() const
{
    return id;
}

void TrainRecord::setReportingMark(std::string value)
{
    reportingMark = SharedText(value);
}

void TrainRecord::setRoadNumber(StoredNumber value)
{
    roadNumber = std::move(value);
}

void TrainRecord::setType(std::string value)
{
    type = SharedText(value);
}

void TrainRecord::setCost(StoredNumber value)
{
    cost = std::move(value);
}

void TrainRecord::setNotes(std::string value)
{
    notes = std::move(value);
}

// An array new does not come here; only single records take a slot.
void *TrainRecord::operator new(size_t bytes)
{
    // The class is final: every record has its size.
    if (bytes != sizeof(TrainRecord))
        throw std::bad_alloc();
    return pool().allocate();
}

// The destructor has already run, so only the bare slot goes back.
void TrainRecord::operator delete(void *record) noexcept
{
    pool().release(record);
}

size_t TrainRecord::pooled()
{
    return pool().inUse();
}
