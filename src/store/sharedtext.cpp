#include "sharedtext.h"

#include "recordpool.h"
#include "spinguard.h"

#include <atomic>
#include <new>
#include <utility>
#include <vector>

namespace {

using Entry = SharedText::Entry;

const uint32_t sharedFlag = 0x80000000u;
// Longer texts are rarely repeated, and cost their length to compare.
const size_t longestShared = 64;
// Past this many different texts, new ones are held alone: a column of distinct values must
// not build a table as large as the list.
const size_t mostShared = 1 << 16;

static_assert(alignof(Entry) <= alignof(void *), "the pool aligns its slots as pointers");

Entry emptyText {std::string(), 0, 0};

uint32_t hashOf(std::string_view bytes)
{
    // FNV-1a: quick on short texts.
    uint32_t hash = 2166136261u;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// The shared texts in an open-addressed table of linear probing, with the entries from a
// pool of their own. Never destroyed: a record may outlive every other static object.
class Table
{
public:
    Entry *acquire(std::string_view bytes)
    {
        SpinGuard lock(busy);
        const uint32_t hash = hashOf(bytes);
        if (!slots.empty()) {
            for (size_t i = hash & mask();; i = (i + 1) & mask()) {
                Entry *held = slots[i];
                if (!held)
                    break;
                if (held->hash == hash && held->text == bytes) {
                    ++held->holders;
                    return held;
                }
            }
        }
        const bool shared = count < mostShared;
        if (shared && (count + 1) * 2 > slots.size())
            grow();
        Entry *entry = make(bytes, hash, shared);
        if (shared) {
            size_t i = hash & mask();
            while (slots[i])
                i = (i + 1) & mask();
            slots[i] = entry;
            ++count;
        }
        return entry;
    }

    Entry *alone(std::string_view bytes)
    {
        SpinGuard lock(busy);
        return make(bytes, 0, false);
    }

    void hold(Entry *entry)
    {
        SpinGuard lock(busy);
        ++entry->holders;
    }

    void release(Entry *entry) noexcept
    {
        SpinGuard lock(busy);
        if ((--entry->holders & ~sharedFlag) != 0)
            return;
        if (entry->holders & sharedFlag)
            take(entry);
        entry->~Entry();
        entries.release(entry);
    }

    size_t shared() const { return count; }

private:
    size_t mask() const { return slots.size() - 1; }

    Entry *make(std::string_view bytes, uint32_t hash, bool shared)
    {
        void *room = entries.allocate();
        try {
            return new (room) Entry {std::string(bytes), hash, 1u | (shared ? sharedFlag : 0u)};
        } catch (...) {
            entries.release(room);
            throw;
        }
    }

    void grow()
    {
        std::vector<Entry *> bigger(slots.empty() ? 1024 : slots.size() * 2, nullptr);
        const size_t biggerMask = bigger.size() - 1;
        for (Entry *entry : slots) {
            if (!entry)
                continue;
            size_t i = entry->hash & biggerMask;
            while (bigger[i])
                i = (i + 1) & biggerMask;
            bigger[i] = entry;
        }
        slots.swap(bigger);
    }

    // Takes the entry out of the table, moving back the ones after it that probed past it.
    void take(Entry *entry) noexcept
    {
        size_t i = entry->hash & mask();
        while (slots[i] != entry)
            i = (i + 1) & mask();
        for (size_t j = (i + 1) & mask(); slots[j]; j = (j + 1) & mask()) {
            const size_t home = slots[j]->hash & mask();
            // slots[j] may move to i unless its home lies cyclically in (i, j].
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!stays) {
                slots[i] = slots[j];
                i = j;
            }
        }
        slots[i] = nullptr;
        if (--count == 0) {
            // A closed catalogue gives its table back.
            std::vector<Entry *>().swap(slots);
        }
    }

    RecordPool entries {sizeof(Entry), 1024};
    std::vector<Entry *> slots;
    size_t count = 0;
    std::atomic<bool> busy {false};
};

Table &table()
{
    static Table *texts = new Table;
    return *texts;
}

} // namespace

SharedText::SharedText() noexcept : entry(&emptyText) { }

SharedText::SharedText(std::string_view bytes)
    : entry(bytes.empty()                      ? &emptyText
                : bytes.size() > longestShared ? table().alone(bytes)
                                               : table().acquire(bytes))
{
}

SharedText::SharedText(const SharedText &other) noexcept : entry(other.entry)
{
    if (entry != &emptyText)
        table().hold(entry);
}

SharedText::SharedText(SharedText &&other) noexcept : entry(other.entry)
{
    other.entry = &emptyText;
}

SharedText &SharedText::operator=(SharedText other) noexcept
{
    std::swap(entry, other.entry);
    return *this;
}

SharedText::~SharedText()
{
    if (entry != &emptyText)
        table().release(entry);
}

size_t SharedText::sharedCount()
{
    return table().shared();
}
