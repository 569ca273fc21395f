#ifndef TEXTORDER_H
#define TEXTORDER_H

#include <string>
#include <string_view>

// The order in which the table sorts texts, the same on every platform: case and Latin
// accents folded ("érié" with "Erie"), runs of digits by their value ("UP 9" before
// "UP 10"), ties broken by the texts' bytes. A text's key, built once, compares by its bytes
// as the texts compare before that tie.
class TextOrder
{
public:
    static void appendKey(std::string_view text, std::string &key);
    static std::string key(std::string_view text);
    // Negative, zero or positive, as a comes before, with or after b.
    static int compare(std::string_view a, std::string_view b);
};

#endif // TEXTORDER_H
