#ifndef LOCKPOLICY_H
#define LOCKPOLICY_H

#include <chrono>
#include <functional>

struct sqlite3;

// How long the connection waits for another program's lock: only while a command of the
// user runs (a Command), and then up to one deadline for the whole command, the totals it
// reads included. Anything else (a follow) fails at once and tries again later.
class LockPolicy
{
public:
    // Well under the five seconds after which Windows calls a window not responding.
    static constexpr int defaultTimeout = 3000;

    // onWait runs each time a command starts waiting for a lock.
    explicit LockPolicy(std::function<void()> onWait);

    LockPolicy(const LockPolicy &) = delete;
    LockPolicy &operator=(const LockPolicy &) = delete;

    // Becomes the connection's busy handler; the policy must outlive the connection's use.
    bool install(sqlite3 *db);
    // Milliseconds that a command waits; 0 fails at once.
    void setTimeout(int milliseconds);
    // Milliseconds left of the budget of the command under way; the whole of it outside one.
    int left() const;

private:
    friend class Command;

    static int busyHandler(void *self, int attempt);
    int wait(int attempt);
    void begin();
    void end();

    std::function<void()> onWait;
    int timeout = defaultTimeout;
    int depth = 0;
    std::chrono::steady_clock::time_point deadline;
};

#endif // LOCKPOLICY_H
