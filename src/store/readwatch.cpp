#include "readwatch.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

// Virtual machine steps between two looks at the clock: some microseconds of work, so that
// an interrupt comes within a millisecond and the clock costs nothing measurable.
const int stepsBetweenLooks = 1000;
// How often the observer is asked: often enough for a progress dialog to answer at once.
const auto askEvery = std::chrono::milliseconds(40);

} // namespace

void ReadWatch::install(sqlite3 *db)
{
    // sqlite3_progress_handler gives no result to check.
    sqlite3_progress_handler(db, stepsBetweenLooks, &ReadWatch::handler, this);
}

int ReadWatch::handler(void *self)
{
    return static_cast<ReadWatch *>(self)->check();
}

int ReadWatch::check()
{
    if (stopped)
        return 1;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
        timeRanOut = true;
        return 1;
    }
    if (opening && observer && now >= nextAsk) {
        // The observer may run the event loop; no one can reach this connection meanwhile,
        // since no one has it before the open ends.
        stopped = !observer->stillWanted(progress);
        nextAsk = Clock::now() + askEvery;
        return stopped ? 1 : 0;
    }
    return 0;
}

void ReadWatch::reading(const char *what, int64_t total, bool guessed)
{
    progress = {what, 0, total, guessed && total >= 0};
}

ReadWatch::Open::Open(ReadWatch &watch, OpenObserver *observer) : watch(watch)
{
    watch.observer = observer;
    watch.opening = true;
    watch.stopped = false;
    watch.nextAsk = Clock::now() + askEvery;
}

ReadWatch::Open::~Open()
{
    watch.opening = false;
    watch.stopped = false;
    watch.observer = nullptr;
}

ReadWatch::Budget::Budget(ReadWatch &watch, std::chrono::milliseconds time)
    : watch(watch), outer(watch.deadline)
{
    // A budget inside another ends no later than the outer one.
    watch.deadline = std::min(outer, Clock::now() + time);
    watch.timeRanOut = false;
}

ReadWatch::Budget::~Budget()
{
    watch.deadline = outer;
}
