#include "foldedtexts.h"

#include "textfold.h"
#include "trainrecord.h"
#include "traintablemodel.h"

#include <algorithm>
#include <charconv>

namespace {

void appendNumber(uint32_t value, std::string &out)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

} // namespace

FoldedTexts::FoldedTexts(const TrainTableModel &model) : model(model) { }

FoldedTexts::Slot FoldedTexts::fold(int row)
{
    const size_t offset = arena.size();
    if (const TrainRecord *record = model.record(row)) {
        // In the table's column order; the separator keeps a match within one cell.
        TextFold::append(record->getReportingMark(), arena);
        arena += TextFold::separator;
        appendNumber(record->getRoadNumber(), arena);
        arena += TextFold::separator;
        appendNumber(record->getCost(), arena);
        arena += TextFold::separator;
        TextFold::append(record->getType(), arena);
        arena += TextFold::separator;
        TextFold::append(record->getNotes(), arena);
    }
    return {offset, static_cast<uint32_t>(arena.size() - offset)};
}

bool FoldedTexts::buildMore(int count)
{
    const int rows = model.rowCount();
    const int end = std::min(rows, built() + count);
    cells.reserve(static_cast<size_t>(rows));
    while (built() < end)
        cells.push_back(fold(built()));
    return built() == rows;
}

void FoldedTexts::clear()
{
    std::vector<Slot>().swap(cells);
    std::string().swap(arena);
    unused = 0;
}

void FoldedTexts::inserted(int first, int last)
{
    // Rows not folded yet are folded in their turn.
    if (first > built())
        return;
    std::vector<Slot> added;
    added.reserve(static_cast<size_t>(last - first + 1));
    for (int row = first; row <= last; ++row)
        added.push_back(fold(row));
    cells.insert(cells.begin() + first, added.begin(), added.end());
}

void FoldedTexts::removed(int first, int last)
{
    if (first >= built())
        return;
    const int end = std::min(last + 1, built());
    for (int row = first; row < end; ++row)
        unused += cells[static_cast<size_t>(row)].length;
    cells.erase(cells.begin() + first, cells.begin() + end);
    compactIfWasteful();
}

void FoldedTexts::changed(int first, int last)
{
    const int end = std::min(last + 1, built());
    for (int row = first; row < end; ++row) {
        Slot &slot = cells[static_cast<size_t>(row)];
        const Slot now = fold(row);
        if (now.length <= slot.length) {
            // Where it was, so that edits do not grow the block.
            std::copy_n(arena.begin() + static_cast<std::ptrdiff_t>(now.offset), now.length,
                        arena.begin() + static_cast<std::ptrdiff_t>(slot.offset));
            arena.resize(now.offset);
            unused += slot.length - now.length;
            slot.length = now.length;
        } else {
            unused += slot.length;
            slot = now;
        }
    }
    compactIfWasteful();
}

void FoldedTexts::renumbered(const std::vector<int> &newRowOfOld)
{
    const int rows = model.rowCount();
    std::vector<Slot> moved(static_cast<size_t>(rows), Slot {0, UINT32_MAX});
    for (size_t old = 0; old < cells.size() && old < newRowOfOld.size(); ++old) {
        const int row = newRowOfOld[old];
        if (row >= 0 && row < rows)
            moved[static_cast<size_t>(row)] = cells[old];
        else
            unused += cells[old].length;
    }
    // The folded rows that stay, then the rows new to the list, every one folded.
    int keep = 0;
    while (keep < rows && moved[static_cast<size_t>(keep)].length != UINT32_MAX)
        ++keep;
    for (int row = keep; row < rows; ++row) {
        if (moved[static_cast<size_t>(row)].length == UINT32_MAX)
            moved[static_cast<size_t>(row)] = fold(row);
    }
    cells.swap(moved);
    compactIfWasteful();
}

void FoldedTexts::compactIfWasteful()
{
    if (unused < (1u << 20) || unused < arena.size() / 2)
        return;
    std::string packed;
    packed.reserve(arena.size() - unused);
    for (Slot &slot : cells) {
        const size_t offset = packed.size();
        packed.append(arena, slot.offset, slot.length);
        slot.offset = offset;
    }
    arena.swap(packed);
    unused = 0;
}
