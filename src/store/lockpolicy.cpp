/*
 * Decides how often SQLite retries a locked database. SQLite calls busyHandler, which passes on to
 * wait(): 0 makes the call fail as busy, 1 makes it try again. begin() and end() must come in
 * pairs, since outside them depth is 0 and nothing waits.
 */
#include "lockpolicy.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

LockPolicy::LockPolicy(std::function<void()> onWait) : onWait(std::move(onWait)) { }

bool LockPolicy::install(sqlite3 *db)
{
    return sqlite3_busy_handler(db, &LockPolicy::busyHandler, this) == SQLITE_OK;
}

void LockPolicy::setTimeout(int milliseconds)
{
    timeout = std::max(milliseconds, 0);
}

int LockPolicy::left() const
{
    if (depth == 0)
        return timeout;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    return static_cast<int>(std::max<long long>(left, 0));
}

int LockPolicy::busyHandler(void *self, int attempt)
{
    return static_cast<LockPolicy *>(self)->wait(attempt);
}

// Sleeps 1, 2, 4, 8 and from then on 16 ms per attempt, but no longer than the time left.
int LockPolicy::wait(int attempt)
{
    if (depth == 0)
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
        return 0;
    if (attempt == 0 && onWait)
        onWait();
    // Short sleeps at first: most locks of other programs last a few milliseconds. No event
    // loop runs here, which would re-enter this connection.
    sqlite3_sleep(static_cast<int>(std::min<long long>(1LL << std::min(attempt, 4), left)));
    return 1;
}

void LockPolicy::begin()
{
    // A nested begin keeps the outer deadline, so it adds no time.
    if (depth++ == 0)
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
}

void LockPolicy::end()
{
    --depth;
}
