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
    foldInto(row);
    return store(scratch);
}

void FoldedTexts::foldInto(int row)
{
    scratch.clear();
    if (const TrainRecord *record = model.record(row)) {
        // In the table's column order; the separator keeps a match within one cell.
        TextFold::append(record->getReportingMark(), scratch);
        scratch += TextFold::separator;
        appendNumber(record->getRoadNumber(), scratch);
        scratch += TextFold::separator;
        appendNumber(record->getCost(), scratch);
        scratch += TextFold::separator;
        TextFold::append(record->getType(), scratch);
        scratch += TextFold::separator;
        TextFold::append(record->getNotes(), scratch);
    }
}

FoldedTexts::Slot FoldedTexts::store(std::string_view text)
{
    constexpr size_t blockSize = size_t {1} << 20;
    if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < text.size()) {
        blocks.emplace_back();
        blocks.back().reserve(std::max(blockSize, text.size()));
    }
    std::string &block = blocks.back();
    const Slot slot {static_cast<uint32_t>(blocks.size() - 1), static_cast<uint32_t>(block.size()),
                     static_cast<uint32_t>(text.size())};
    block.append(text);
    used += text.size();
    return slot;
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
    std::vector<std::string>().swap(blocks);
    used = 0;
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
    for (int row = first; row < end; ++row) {
        unused += cells[static_cast<size_t>(row)].length;
        used -= cells[static_cast<size_t>(row)].length;
    }
    cells.erase(cells.begin() + first, cells.begin() + end);
    compactIfWasteful();
}

void FoldedTexts::changed(int first, int last)
{
    const int end = std::min(last + 1, built());
    for (int row = first; row < end; ++row) {
        Slot &slot = cells[static_cast<size_t>(row)];
        foldInto(row);
        if (scratch.size() <= slot.length) {
            // Where it was, so that edits do not grow the blocks.
            std::copy(scratch.begin(), scratch.end(), blocks[slot.block].begin() + slot.offset);
            unused += slot.length - scratch.size();
            used -= slot.length - scratch.size();
            slot.length = static_cast<uint32_t>(scratch.size());
        } else {
            unused += slot.length;
            used -= slot.length;
            slot = store(scratch);
        }
    }
    compactIfWasteful();
}

void FoldedTexts::renumbered(const std::vector<int> &newRowOfOld)
{
    const int rows = model.rowCount();
    std::vector<Slot> moved(static_cast<size_t>(rows), Slot {0, 0, UINT32_MAX});
    for (size_t old = 0; old < cells.size() && old < newRowOfOld.size(); ++old) {
        const int row = newRowOfOld[old];
        if (row >= 0 && row < rows)
            moved[static_cast<size_t>(row)] = cells[old];
        else
            unused += cells[old].length, used -= cells[old].length;
    }
    // Rows new to the list, and any not folded before, are folded now.
    for (int row = 0; row < rows; ++row) {
        if (moved[static_cast<size_t>(row)].length == UINT32_MAX)
            moved[static_cast<size_t>(row)] = fold(row);
    }
    cells.swap(moved);
    compactIfWasteful();
}

void FoldedTexts::compactIfWasteful()
{
    if (unused < (size_t {1} << 20) || unused < used / 2)
        return;
    std::vector<std::string> old;
    old.swap(blocks);
    used = 0;
    unused = 0;
    for (Slot &slot : cells)
        slot = store(std::string_view(old[slot.block].data() + slot.offset, slot.length));
}
