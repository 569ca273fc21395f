#ifndef CELLTEXT_H
#define CELLTEXT_H

#include <QString>

#include <string>
#include <string_view>

class StoredNumber;

// The most of a text that a cell shows: painting, eliding and laying out stay quick whatever
// the length of the record's value, which only the editor gets whole.
constexpr int cellTextLimit = 1000;

// The first cellTextLimit characters of a record's UTF-8 text (all of a shorter one), read
// without converting the rest.
QString cellText(std::string_view utf8);

// A Road Number or Cost as the table shows it, whole, in UTF-8: what the file stores, NULL as
// 0, a real always with a decimal point or an exponent, a text or a blob as its bytes. The
// find, the copy and the export take the same text.
std::string numberText(const StoredNumber &number);

#endif // CELLTEXT_H
