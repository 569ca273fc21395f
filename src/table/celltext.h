#ifndef CELLTEXT_H
#define CELLTEXT_H

#include <QString>

#include <string>

// The most of a text that a cell shows: painting, eliding and laying out stay quick whatever
// the length of the record's value, which only the editor gets whole.
constexpr int cellTextLimit = 1000;

// The first cellTextLimit characters of a record's UTF-8 text (all of a shorter one), read
// without converting the rest.
QString cellText(const std::string &utf8);

#endif // CELLTEXT_H
