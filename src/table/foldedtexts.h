#ifndef FOLDEDTEXTS_H
#define FOLDEDTEXTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TrainRecord;
class TrainRows;

// What the find searches: each row's five cells as shown, with every letter's case folded
// (TextFold), kept in step with the rows. A record whose texts are all ASCII is searched in
// place, its letters folded as they are compared; any other has a folded copy of its cells,
// joined by TextFold's separator, side by side with the others in large blocks of memory.
class FoldedTexts
{
public:
    explicit FoldedTexts(const TrainRows &model);

    // The text to find, already folded.
    void setNeedle(std::string folded);
    bool needleEmpty() const { return needle.empty(); }

    // Rows 0 .. built() - 1 are ready; the rest are not yet.
    int built() const { return static_cast<int>(cells.size()); }
    // Readies up to count more rows; true once every row of the model is ready.
    bool buildMore(int count);
    void clear();

    // Whether one of the row's cells holds the needle.
    bool contains(int row) const;

    // The model's rows changed: kept in step with them.
    void inserted(int first, int last);
    void removed(int first, int last);
    void changed(int first, int last);
    void renumbered(const std::vector<int> &newRowOfOld);

private:
    // Where a row's folded copy lies; a block of inPlace: the record is searched itself.
    struct Slot
    {
        uint32_t block;
        uint32_t offset;
        uint32_t length;
    };
    static constexpr uint32_t inPlace = UINT32_MAX;

    Slot fold(int row);
    // The row's folded cells into scratch; false for a record searched in place.
    bool foldInto(int row);
    // Keeps text in the last block, or a new one where it does not fit: blocks never grow,
    // so that no copy of them all is made on the way.
    Slot store(std::string_view text);
    void drop(const Slot &slot);
    void compactIfWasteful();
    bool holdsInPlace(const TrainRecord &record) const;
    bool holdsAscii(std::string_view text) const;

    const TrainRows &model;
    std::string needle;
    bool needleAscii = true;
    bool needleDigits = false;
    std::vector<Slot> cells;
    std::vector<std::string> blocks;
    std::string scratch;
    // Bytes of the blocks that rows use, and that they no longer use.
    size_t used = 0;
    size_t unused = 0;
};

#endif // FOLDEDTEXTS_H
