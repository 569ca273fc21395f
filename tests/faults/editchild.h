#ifndef EDITCHILD_H
#define EDITCHILD_H

#include <string>

// The Notes that edit k writes; long enough that a row spans a good part of a page.
inline std::string editChildNotes(long long k)
{
    return "N" + std::to_string(k) + std::string(1500, char('a' + k % 26));
}

#endif // EDITCHILD_H
