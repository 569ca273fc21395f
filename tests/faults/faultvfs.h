#ifndef FAULTVFS_H
#define FAULTVFS_H

#include <functional>

// A file-system layer that wraps SQLite's default one and makes chosen writes fail. Once
// installed it is the default for every connection of the process; it passes everything
// through until a fault is armed.
namespace FaultVfs {

enum class Fault {
    // The n-th write fails with SQLITE_IOERR_WRITE; later writes pass.
    FailWrite,
    // From the n-th write on, every write that grows a file fails with SQLITE_FULL, as on a
    // full disk; rewriting bytes that are already there still works.
    DiskFull,
    // From the n-th write on, every write fails with SQLITE_IOERR_WRITE, as when the disk
    // has gone away.
    FailWritesFrom,
    // The n-th sync fails with SQLITE_IOERR_FSYNC.
    FailSync,
    // The n-th read fails with SQLITE_IOERR_READ.
    FailRead,
    // From the n-th lock request on, every request for a shared or stronger lock fails with
    // SQLITE_BUSY, as when another program has just taken the file.
    BusyFrom,
    // Set by beforeLock.
    Interleave,
    // The n-th file deletion (the end of a journal) fails with SQLITE_IOERR_DELETE.
    FailDelete,
};

// False when SQLite refused to register it.
bool install();
// Counts from zero again; the n-th operation of the fault's kind is hit (n counts from 1).
void arm(Fault fault, int n);
void disarm();
// Runs work once, right before the n-th lock request, as another program that gets to the
// file just then; the rest passes as it is.
void beforeLock(int n, std::function<void()> work);
// Whether the armed fault has hit at least once since arm().
bool hit();

} // namespace FaultVfs

#endif // FAULTVFS_H
