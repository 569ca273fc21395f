/*
 * Answers whether a row's cells hold the find text, keeping one Slot per readied row in step with
 * inserted, removed, changed and renumbered rows. A record with whole numbers and ASCII texts gets
 * an inPlace slot and is searched itself; any other has its folded cells copied into blocks, where
 * the slot points. cells covers the rows from 0 up without gaps, so its size tells how many are
 * ready. used and unused count the copies' live and abandoned bytes, and compactIfWasteful() goes
 * by them.
 */
#include "foldedtexts.h"

#include "bytewords.h"
#include "celltext.h"
#include "textfold.h"
#include "trainrecord.h"
#include "trainrows.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool isLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// Only the text is folded here, so the needle must come folded, and needle.size() bytes must be
// readable at text.
bool foldedAt(const char *text, std::string_view needle)
{
    for (size_t i = 0; i < needle.size(); ++i) {
        if (foldAscii(text[i]) != needle[i])
            return false;
    }
    return true;
}

// Whether an ASCII text holds the folded ASCII needle, its letters compared without case.
// Eight places at a time are tried on the needle's first and last bytes.
bool holdsFolded(std::string_view text, std::string_view needle)
{
    const size_t length = needle.size();
    if (text.size() < length)
        return false;
    // The needle must not be empty, since its first and last bytes are read.
    const char first = needle.front(), last = needle.back();
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). It is set only for a letter, as it would
    // alter digits and signs.
    const uint64_t firstCase = isLetter(first) ? ByteWords::spread(0x20) : 0;
    const uint64_t lastCase = isLetter(last) ? ByteWords::spread(0x20) : 0;
    // A text of 20 bytes and a needle of 3 give 18 starts: two rounds of eight, then two single
    // ones. The tail load ends at start + length + 7, which start + 8 <= starts keeps within the
    // text.
    const size_t starts = text.size() - length + 1;
    const char *at = text.data();
    size_t start = 0;
    for (; start + 8 <= starts; start += 8) {
        using W = ByteWords;
        const uint64_t heads = W::bytesOf(W::load(at + start) | firstCase, first);
        const uint64_t tails = W::bytesOf(W::load(at + start + length - 1) | lastCase, last);
        // A common mark only makes a place likely; foldedAt compares the whole needle.
        if (heads & tails) {
            for (size_t i = start; i < start + 8; ++i) {
                if (foldedAt(at + i, needle))
                    return true;
            }
        }
    }
    for (; start < starts; ++start) {
        if (foldedAt(at + start, needle))
            return true;
    }
    return false;
}

// A whole number as the cell shows it (NULL as 0), searched in place.
bool numberHolds(const StoredNumber &number, std::string_view needle)
{
    // Room for any 64-bit number, which takes at most 20 characters with its sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number.integer()).ptr;
    return std::string_view(digits, static_cast<size_t>(end - digits)).find(needle)
        != std::string_view::npos;
}

} // namespace

FoldedTexts::FoldedTexts(const TrainRows &model) : model(model) { }

void FoldedTexts::setNeedle(std::string folded)
{
    needle = std::move(folded);
    needleAscii = holdsAscii(needle);
    // A whole number's text has only digits and a minus sign, so any other needle spares
    // contains() the formatting.
    needleDigits = !needle.empty() && std::all_of(needle.begin(), needle.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-';
    });
}

bool FoldedTexts::holdsAscii(std::string_view text) const
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool FoldedTexts::holdsInPlace(const TrainRecord &record) const
{
    // A number stored as a real or a text is searched in its folded copy, as the cell shows it.
    return record.getRoadNumber().isWhole() && record.getCost().isWhole()
        && holdsAscii(record.getReportingMark()) && holdsAscii(record.getType())
        && holdsAscii(record.getNotes());
}

bool FoldedTexts::contains(int row) const
{
    // The row must be below built(); nothing checks it here.
    const Slot &slot = cells[static_cast<size_t>(row)];
    if (slot.block != inPlace)
        return std::string_view(blocks[slot.block].data() + slot.offset, slot.length).find(needle)
            != std::string_view::npos;
    // ASCII texts fold to ASCII: nothing else can be in them.
    const TrainRecord *record = model.record(row);
    if (!record || !needleAscii)
        return false;
    return holdsFolded(record->getReportingMark(), needle) || holdsFolded(record->getType(), needle)
        || holdsFolded(record->getNotes(), needle)
        || (needleDigits
            && (numberHolds(record->getRoadNumber(), needle)
                || numberHolds(record->getCost(), needle)));
}

bool FoldedTexts::foldInto(int row)
{
    scratch.clear();
    const TrainRecord *record = model.record(row);
    if (!record || holdsInPlace(*record))
        return false;
    // In the table's column order; the separator keeps a match within one cell.
    TextFold::append(record->getReportingMark(), scratch);
    scratch += TextFold::separator;
    TextFold::append(numberText(record->getRoadNumber()), scratch);
    scratch += TextFold::separator;
    TextFold::append(numberText(record->getCost()), scratch);
    scratch += TextFold::separator;
    TextFold::append(record->getType(), scratch);
    scratch += TextFold::separator;
    TextFold::append(record->getNotes(), scratch);
    return true;
}

FoldedTexts::Slot FoldedTexts::fold(int row)
{
    // scratch is reused from row to row, so its text must be stored before the next foldInto().
    return foldInto(row) ? store(scratch) : Slot {inPlace, 0, 0};
}

FoldedTexts::Slot FoldedTexts::store(std::string_view text)
{
    constexpr size_t blockSize = size_t {1} << 20;
    // A text longer than blockSize gets a block reserved to its own size. Room left at the end of
    // an earlier block is not filled later, nor counted as unused.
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

// Only moves the counts; the bytes stay until a compaction. The caller must then overwrite or
// erase the slot, or its bytes would be counted twice.
void FoldedTexts::drop(const Slot &slot)
{
    if (slot.block == inPlace)
        return;
    unused += slot.length;
    used -= slot.length;
}

bool FoldedTexts::buildMore(int count)
{
    const int rows = model.rowCount();
    // count may be INT_MAX: compared, never added.
    const int end = count >= rows - built() ? rows : built() + count;
    cells.reserve(static_cast<size_t>(rows));
    while (built() < end)
        cells.push_back(fold(built()));
    return built() == rows;
}

void FoldedTexts::clear()
{
    // Swapping with an empty vector gives the memory back, which clear() alone would not. The
    // needle stays.
    std::vector<Slot>().swap(cells);
    std::vector<std::string>().swap(blocks);
    used = 0;
    unused = 0;
}

void FoldedTexts::inserted(int first, int last)
{
    // Rows not ready yet are readied in their turn; with none ready (no find typed yet),
    // none is folded here.
    if (first >= built())
        return;
    std::vector<Slot> added;
    added.reserve(static_cast<size_t>(last - first + 1));
    // fold() reads the model, so the new rows must already be in it.
    for (int row = first; row <= last; ++row)
        added.push_back(fold(row));
    cells.insert(cells.begin() + first, added.begin(), added.end());
}

void FoldedTexts::removed(int first, int last)
{
    if (first >= built())
        return;
    // With 10 rows built and rows 8 to 14 removed, only slots 8 and 9 exist to drop.
    const int end = std::min(last + 1, built());
    for (int row = first; row < end; ++row)
        drop(cells[static_cast<size_t>(row)]);
    cells.erase(cells.begin() + first, cells.begin() + end);
    compactIfWasteful();
}

void FoldedTexts::changed(int first, int last)
{
    const int end = std::min(last + 1, built());
    for (int row = first; row < end; ++row) {
        Slot &slot = cells[static_cast<size_t>(row)];
        if (!foldInto(row)) {
            drop(slot);
            slot = {inPlace, 0, 0};
        } else if (slot.block != inPlace && scratch.size() <= slot.length) {
            // Where it was, so that edits do not grow the blocks.
            std::copy(scratch.begin(), scratch.end(), blocks[slot.block].begin() + slot.offset);
            // A 40-byte copy replaced by 30 bytes moves 10 from used to unused; the slot then has
            // room for 30 only.
            unused += slot.length - scratch.size();
            used -= slot.length - scratch.size();
            slot.length = static_cast<uint32_t>(scratch.size());
        } else {
            drop(slot);
            slot = store(scratch);
        }
    }
    compactIfWasteful();
}

void FoldedTexts::renumbered(const std::vector<int> &newRowOfOld)
{
    const int rows = model.rowCount();
    // The length tells an unfilled slot from a record searched in place, whose length is 0.
    constexpr Slot unknown {inPlace, 0, UINT32_MAX};
    std::vector<Slot> moved(static_cast<size_t>(rows), unknown);
    for (size_t old = 0; old < cells.size() && old < newRowOfOld.size(); ++old) {
        const int row = newRowOfOld[old];
        if (row >= 0 && row < rows)
            moved[static_cast<size_t>(row)] = cells[old];
        else
            drop(cells[old]);
    }
    // Rows new to the list, and any not ready before, are readied now.
    for (Slot &slot : moved) {
        // The slot's distance from the start is its row. Afterwards every row of the model is
        // ready, however many were before.
        if (slot.length == UINT32_MAX)
            slot = fold(static_cast<int>(&slot - moved.data()));
    }
    cells.swap(moved);
    compactIfWasteful();
}

void FoldedTexts::compactIfWasteful()
{
    // Copying waits for at least 1 MiB unused that is also at least half of used: with 10 MiB
    // used, 4 MiB unused stays and 5 MiB is compacted.
    if (unused < (size_t {1} << 20) || unused < used / 2)
        return;
    std::vector<std::string> old;
    // The old blocks must outlive the loop, as the slots still point into them while store() fills
    // new ones and counts used again from 0.
    old.swap(blocks);
    used = 0;
    unused = 0;
    for (Slot &slot : cells) {
        if (slot.block != inPlace)
            slot = store(std::string_view(old[slot.block].data() + slot.offset, slot.length));
    }
}
