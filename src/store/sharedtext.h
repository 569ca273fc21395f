#ifndef SHAREDTEXT_H
#define SHAREDTEXT_H

#include <cstdint>
#include <string>
#include <string_view>

// A short text that a catalogue holds many times over (a reporting mark, a type), kept once
// for every holder of the same bytes: a handle of one pointer instead of a string each. Every
// byte is kept, zero bytes included. Texts too long or too many to share are held alone, in
// the same kind of handle.
class SharedText
{
public:
    SharedText() noexcept;
    explicit SharedText(std::string_view bytes);
    SharedText(const SharedText &other) noexcept;
    SharedText(SharedText &&other) noexcept;
    SharedText &operator=(SharedText other) noexcept;
    ~SharedText();

    // Valid while this handle holds the text.
    const std::string &text() const { return entry->text; }

    // Texts shared now; for tests.
    static size_t sharedCount();

    struct Entry
    {
        std::string text;
        uint32_t hash;
        // Holders, with sharedFlag set while the entry is in the shared table.
        uint32_t holders;
    };

private:
    Entry *entry;
};

#endif // SHAREDTEXT_H
