#ifndef READWATCH_H
#define READWATCH_H

#include "openobserver.h"

#include <chrono>

struct sqlite3;

// SQLite's progress handler of one connection: no statement runs without a way out. While an
// open reads, the observer is asked every few tens of milliseconds whether it is still
// wanted; inside a Budget a statement that runs past its time is interrupted. Outside both,
// statements run as long as they take (a command's writes of a million rows).
class ReadWatch
{
public:
    ReadWatch() = default;
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    // Becomes the connection's progress handler; must outlive the connection's use.
    void install(sqlite3 *db);

    // The span of an open's reads, told to observer (which may be null).
    class Open
    {
    public:
        Open(ReadWatch &watch, OpenObserver *observer);
        ~Open();
        Open(const Open &) = delete;
        Open &operator=(const Open &) = delete;

    private:
        ReadWatch &watch;
    };

    // Statements in its span that are still running at the deadline are interrupted.
    class Budget
    {
    public:
        Budget(ReadWatch &watch, std::chrono::milliseconds time);
        ~Budget();
        Budget(const Budget &) = delete;
        Budget &operator=(const Budget &) = delete;

        // A statement was interrupted because the time ran out.
        bool ranOut() const { return watch.timeRanOut; }

    private:
        ReadWatch &watch;
        std::chrono::steady_clock::time_point outer;
    };

    // What the open reads now, for its observer; total only estimated if guessed.
    void reading(const char *what, int64_t total = -1, bool guessed = false);
    void readRow() { ++progress.done; }
    // The observer said the open is no longer wanted.
    bool cancelled() const { return stopped; }

private:
    static int handler(void *self);
    int check();

    OpenObserver *observer = nullptr;
    bool opening = false;
    bool stopped = false;
    OpenObserver::Progress progress;
    std::chrono::steady_clock::time_point nextAsk;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool timeRanOut = false;
};

#endif // READWATCH_H
