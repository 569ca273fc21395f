#ifndef FOLDEDTEXTS_H
#define FOLDEDTEXTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TrainTableModel;

// What the find searches: each row's five cells as shown, folded by TextFold and joined by
// its separator, built once and kept in step with the rows. All of them lie in one block of
// memory, so that a search runs through it as a plain scan would.
class FoldedTexts
{
public:
    explicit FoldedTexts(const TrainTableModel &model);

    // Rows 0 .. built() - 1 are folded; the rest are not yet.
    int built() const { return static_cast<int>(cells.size()); }
    // Folds up to count more rows; true once every row of the model is folded.
    bool buildMore(int count);
    void clear();

    // Whether the folded cells of row hold needle, itself folded.
    bool contains(int row, std::string_view needle) const
    {
        const Slot &slot = cells[static_cast<size_t>(row)];
        return std::string_view(arena.data() + slot.offset, slot.length).find(needle)
            != std::string_view::npos;
    }

    // The model's rows changed: kept in step with them.
    void inserted(int first, int last);
    void removed(int first, int last);
    void changed(int first, int last);
    void renumbered(const std::vector<int> &newRowOfOld);

private:
    struct Slot
    {
        size_t offset;
        uint32_t length;
    };

    Slot fold(int row);
    void compactIfWasteful();

    const TrainTableModel &model;
    std::vector<Slot> cells;
    std::string arena;
    std::string scratch;
    size_t unused = 0;
};

#endif // FOLDEDTEXTS_H
