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
    // The texts are moved in, for records built from a row that was just read.
    TrainRecord(int32_t id, std::string reportingMark, uint32_t roadNumber, std::string type,
                uint16_t cost, std::string notes);

    int32_t getId() const;

    // Texts come out as copies: the data store may update a record in place (when another
    // program changed its row) while a caller still holds what it read.
    std::string getReportingMark() const;
    void setReportingMark(std::string value);

    uint32_t getRoadNumber() const;
    void setRoadNumber(int32_t value);

    std::string getType() const;
    void setType(std::string value);

    uint16_t getCost() const;
    void setCost(uint16_t value);

    std::string getNotes() const;
    void setNotes(std::string value);

private:
    // Compares a whole table of records with the file's rows, where a copy of every text
    // would cost more than the reading itself.
    friend class ListChanges;
    // Searches every record's texts at each keystroke of a find, in place.
    friend class FoldedTexts;

    std::string reportingMark;
    uint32_t roadNumber;
    std::string type;
    uint16_t cost;
    std::string notes;
    int32_t id;
};

#endif // TRAINRECORD_H
