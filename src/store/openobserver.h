#ifndef OPENOBSERVER_H
#define OPENOBSERVER_H

#include <cstdint>

// Told, while a file is being opened, what the open is reading; the one who waits for the
// open (the window) answers whether it is still wanted. The store itself shows nothing.
class OpenObserver
{
public:
    // What the open is reading now: a fixed English text, and how many of how many rows it
    // has read (total -1 while unknown).
    struct Progress
    {
        const char *what = "";
        int64_t done = 0;
        int64_t total = -1;
        // The total is a guess, which the rows read may fall short of or pass.
        bool estimated = false;
    };

    virtual ~OpenObserver() = default;
    // Called every few tens of milliseconds while SQLite reads. False stops the read, which
    // then fails with SQLite's "interrupted".
    virtual bool stillWanted(const Progress &progress) = 0;
};

#endif // OPENOBSERVER_H
