#ifndef TRAINRECORD_H
#define TRAINRECORD_H

#include <cstdint>
#include <string>

// One piece of rolling stock: the in-memory image of one row of Trains.
// A plain value holder; only DBAccess writes it back to the file.
class TrainRecord
{
public:
    // Null texts are held as empty texts.
    TrainRecord(int32_t id, const char *reportingMark, int32_t roadNumber, const char *type,
                uint16_t cost, const char *notes);

    int32_t getId() const;

    const std::string &getReportingMark() const;
    void setReportingMark(std::string value);

    uint32_t getRoadNumber() const;
    void setRoadNumber(int32_t value);

    const std::string &getType() const;
    void setType(std::string value);

    uint16_t getCost() const;
    void setCost(uint16_t value);

    const std::string &getNotes() const;
    void setNotes(std::string value);

private:
    std::string reportingMark;
    uint32_t roadNumber;
    std::string type;
    uint16_t cost;
    std::string notes;
    int32_t id;
};

#endif // TRAINRECORD_H
