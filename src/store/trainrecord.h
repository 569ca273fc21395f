#ifndef TRAINRECORD_H
#define TRAINRECORD_H

#include "sharedtext.h"
#include "storednumber.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One piece of rolling stock: the in-memory image of one row of Trains, its numbers as the
// file stores them. A plain value holder; only DBAccess writes it back to the file.
class TrainRecord final
{
public:
    // Records are many and alike: they share large blocks instead of one allocation each.
    static void *operator new(size_t bytes);
    static void operator delete(void *record) noexcept;
    // How many slots of the pool are in use, for tests.
    static size_t pooled();

    // Null texts are held as empty texts.
    TrainRecord(int32_t id, const char *reportingMark, StoredNumber roadNumber, const char *type,
                StoredNumber cost, const char *notes);
    // The texts are copied from the views, zero bytes included.
    TrainRecord(int32_t id, std::string_view reportingMark, StoredNumber roadNumber,
                std::string_view type, StoredNumber cost, std::string_view notes);
    // The texts are moved in, for records built from a row that was just read.
    TrainRecord(int32_t id, std::string reportingMark, StoredNumber roadNumber, std::string type,
                StoredNumber cost, std::string notes);

    int32_t getId() const;
    // For a record made before its row had its train_id, by an import.
    void setId(int32_t value) { id = value; }

    // Read in place: valid until the record is changed or destroyed. The data store may
    // update a record in place (when another program changed its row), so a caller that keeps
    // a value copies it.
    const std::string &getReportingMark() const { return reportingMark.text(); }
    void setReportingMark(std::string value);

    const StoredNumber &getRoadNumber() const { return roadNumber; }
    void setRoadNumber(StoredNumber value);

    const std::string &getType() const { return type.text(); }
    void setType(std::string value);

    const StoredNumber &getCost() const { return cost; }
    void setCost(StoredNumber value);

    const std::string &getNotes() const { return notes; }
    void setNotes(std::string value);

private:
    // The texts first: the numbers and the id then fill one 24-byte stretch, with no padding.
    // Marks and types repeat across a catalogue and are shared; notes rarely do.
    std::string notes;
    SharedText reportingMark;
    SharedText type;
    StoredNumber roadNumber;
    StoredNumber cost;
    int32_t id;
};

#endif // TRAINRECORD_H
