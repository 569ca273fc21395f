#ifndef FOLDEDTEXTS_H
#define FOLDEDTEXTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TrainTableModel;

// What the find searches: each row's five cells as shown, folded by TextFold and joined by
// its separator, built once and kept in step with the rows. They lie side by side in large
// blocks of memory, so that a search runs through them as a plain scan would.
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
        return std::string_view(blocks[slot.block].data() + slot.offset, slot.length).find(needle)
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
        uint32_t block;
        uint32_t offset;
        uint32_t length;
    };

    Slot fold(int row);
    // The row's folded cells into scratch.
    void foldInto(int row);
    // Keeps text in the last block, or a new one where it does not fit: blocks never grow,
    // so that no copy of them all is made on the way.
    Slot store(std::string_view text);
    void compactIfWasteful();

    const TrainTableModel &model;
    std::vector<Slot> cells;
    std::vector<std::string> blocks;
    std::string scratch;
    // Bytes of the blocks that rows use, and that they no longer use.
    size_t used = 0;
    size_t unused = 0;
};

#endif // FOLDEDTEXTS_H
