#ifndef SPINGUARD_H
#define SPINGUARD_H

#include <atomic>
#include <thread>

// Holds a flag for the few instructions of a pool's or a table's change. Records belong to
// the window's thread, but a reader thread makes them too; the two seldom meet, so a wait
// is short and rare.
class SpinGuard
{
public:
    explicit SpinGuard(std::atomic<bool> &busy) : busy(busy)
    {
        while (busy.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~SpinGuard() { busy.store(false, std::memory_order_release); }
    SpinGuard(const SpinGuard &) = delete;
    SpinGuard &operator=(const SpinGuard &) = delete;

private:
    std::atomic<bool> &busy;
};

#endif // SPINGUARD_H
