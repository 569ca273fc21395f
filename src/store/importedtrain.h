#ifndef IMPORTEDTRAIN_H
#define IMPORTEDTRAIN_H

#include <cstdint>
#include <optional>
#include <string>

// One row of an imported file, checked: what each column of the new row gets, nothing
// where it stays NULL.
struct ImportedTrain
{
    std::optional<std::string> reportingMark;
    std::optional<uint32_t> roadNumber;
    std::optional<std::string> type;
    std::optional<uint16_t> cost;
    std::optional<std::string> notes;
};

#endif // IMPORTEDTRAIN_H
