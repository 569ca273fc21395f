/*
 * Hands out equal slots of memory cut from larger blocks. allocate() prefers the slot released
 * last, then the next untouched one of the newest block, and asks for a new block only when both
 * run out. Both it and release() work under the busy lock. Once no slot is in use, the blocks are
 * all given back.
 */
#include "recordpool.h"

#include "spinguard.h"

#include <new>

// Under AddressSanitizer a slot given back stays poisoned until it is handed out again, so a
// record read after its deletion is still reported.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECORDPOOL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RECORDPOOL_ASAN 1
#endif
#ifdef RECORDPOOL_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define POISON(address, bytes) ((void)(address), (void)(bytes))
#define UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace {

size_t slotSize(size_t bytes)
{
    // Every slot aligned as a pointer, and large enough to hold a link when free.
    const size_t alignment = alignof(void *);
    // With 8-byte pointers, 3 bytes become 8 and 20 become 24.
    const size_t atLeast = bytes < sizeof(void *) ? sizeof(void *) : bytes;
    return (atLeast + alignment - 1) / alignment * alignment;
}

} // namespace

RecordPool::RecordPool(size_t slotBytes, size_t slotsPerBlock)
    : slotBytes(slotSize(slotBytes)), slotsPerBlock(slotsPerBlock > 0 ? slotsPerBlock : 1)
{
}

RecordPool::~RecordPool()
{
    freeBlocks();
}

void *RecordPool::allocate()
{
    SpinGuard lock(busy);
    if (freed) {
        FreeSlot *slot = freed;
        // Must precede the read of next, which lies inside the poisoned slot.
        UNPOISON(slot, slotBytes);
        freed = slot->next;
        ++used;
        return slot;
    }
    if (fresh == freshEnd) {
        // Room is made first so that push_back cannot throw and leak the new block.
        held.reserve(held.size() + 1);
        char *block = static_cast<char *>(::operator new(slotBytes *slotsPerBlock));
        held.push_back(block);
        fresh = block;
        freshEnd = block + slotBytes * slotsPerBlock;
    }
    void *slot = fresh;
    fresh += slotBytes;
    ++used;
    return slot;
}

void RecordPool::release(void *slot) noexcept
{
    if (!slot)
        return;
    SpinGuard lock(busy);
    --used;
    // The free list goes as well, since its links lie in the blocks.
    if (used == 0) {
        freeBlocks();
        return;
    }
    auto *link = static_cast<FreeSlot *>(slot);
    link->next = freed;
    freed = link;
    // Comes last, as the link is written into the slot itself.
    POISON(slot, slotBytes);
}

void RecordPool::freeBlocks() noexcept
{
    for (char *block : held) {
        UNPOISON(block, slotBytes * slotsPerBlock);
        ::operator delete(block);
    }
    held.clear();
    held.shrink_to_fit();
    freed = nullptr;
    fresh = freshEnd = nullptr;
}
