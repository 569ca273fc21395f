#ifndef RECORDPOOL_H
#define RECORDPOOL_H

#include <atomic>
#include <cstddef>
#include <vector>

// Room for objects of one size, taken from large blocks instead of one heap allocation each:
// a million records then cost their own bytes and no allocator's header, and are made
// quickly. A slot given back is used again; the blocks go back once no slot is in use, so
// closing a catalogue returns its memory.
class RecordPool
{
public:
    // slotBytes: the size of each object; slotsPerBlock: how many a block holds.
    RecordPool(size_t slotBytes, size_t slotsPerBlock);
    ~RecordPool();
    RecordPool(const RecordPool &) = delete;
    RecordPool &operator=(const RecordPool &) = delete;

    // Throws std::bad_alloc as operator new does.
    void *allocate();
    void release(void *slot) noexcept;
    // Slots in use, and blocks held; for tests.
    size_t inUse() const { return used; }
    size_t blocks() const { return held.size(); }

private:
    // A slot given back holds the next one given back.
    struct FreeSlot
    {
        FreeSlot *next;
    };

    void freeBlocks() noexcept;

    const size_t slotBytes;
    const size_t slotsPerBlock;
    std::vector<char *> held;
    FreeSlot *freed = nullptr;
    // The next slot of the newest block never handed out, and that block's end.
    char *fresh = nullptr;
    char *freshEnd = nullptr;
    size_t used = 0;
    // Records belong to the window's thread, but nothing breaks if another makes one.
    std::atomic<bool> busy {false};
};

#endif // RECORDPOOL_H
