#ifndef WAITCURSOR_H
#define WAITCURSOR_H

// The wait cursor over the whole program for as long as this object lives, whatever ends
// its scope; nested ones stack.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

#endif // WAITCURSOR_H
