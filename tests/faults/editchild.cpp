// Rewrites records of a catalogue until it is killed. Edit k rewrites the record at position
// k modulo the list length with values that all derive from k, and once the store has
// returned it reports k on a line of its own.

#include "editchild.h"
#include "dbaccess.h"
#include "trainrecord.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <catalogue> <first edit>\n", argv[0]);
        return 2;
    }
    try {
        DBAccess db(argv[1], false);
        const int size = db.getListSize();
        if (size == 0)
            return 2;
        for (long long k = std::atoll(argv[2]);; ++k) {
            TrainRecord *record = db.getRecord(int(k % size));
            record->setReportingMark("M" + std::to_string(k));
            record->setRoadNumber(int32_t(k));
            record->setType("T" + std::to_string(k));
            record->setCost(uint16_t(k));
            record->setNotes(editChildNotes(k));
            db.updateRecord(record);
            std::printf("%lld\n", k);
            std::fflush(stdout);
        }
    } catch (const DBException &e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        return 1;
    }
}
