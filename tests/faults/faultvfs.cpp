/*
 * Puts a layer between SQLite and its default file system, and makes chosen operations fail or
 * runs other work just before a lock. SQLite calls the functions here through two tables, one for
 * the file system and one for open files; each forwards to the real layer unless the armed fault
 * applies. One state for the whole process holds the fault and its counters, so operations on
 * every file opened through the layer count together, journals included. Call install before
 * opening the connections to be tested, then arm or beforeLock before the step under test.
 */
#include "faultvfs.h"

#include <sqlite3.h>

#include <cstddef>
#include <utility>

namespace FaultVfs {
namespace {

// The armed fault and what has been counted since. Writes count under any armed fault, the other
// operations only under a fault of their own kind. The order of the members matters to arm, which
// fills them by position.
struct State
{
    bool armed = false;
    Fault fault = Fault::FailWrite;
    int n = 0;
    int writes = 0;
    int syncs = 0;
    int deletes = 0;
    int reads = 0;
    int locks = 0;
    bool hit = false;
};

State state;
std::function<void()> interleaved;
// Null until install has found the default layer, and so also the sign that install has run.
sqlite3_vfs *real = nullptr;
// Static because SQLite keeps the pointer it is given at registration.
sqlite3_vfs vfs;

// Our file handle, with the real one in the same block right behind it.
struct File
{
    // Must stay the first member: SQLite's pointer to the base is cast to a File pointer and back.
    sqlite3_file base;
    sqlite3_file *real;
};

// Rounds up to a multiple of 16 so that the real handle is aligned: a size of 16 stays 16, and 24
// would become 32.
constexpr size_t realOffset = (sizeof(File) + 15) & ~size_t(15);

sqlite3_file *inner(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->real;
}

const sqlite3_io_methods *methods(sqlite3_file *file)
{
    return inner(file)->pMethods;
}

int faultyWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    if (state.armed) {
        ++state.writes;
        // Equality makes this fault hit once; the two below use >= and go on failing.
        if (state.fault == Fault::FailWrite && state.writes == state.n) {
            state.hit = true;
            return SQLITE_IOERR_WRITE;
        }
        if (state.fault == Fault::FailWritesFrom && state.writes >= state.n) {
            state.hit = true;
            return SQLITE_IOERR_WRITE;
        }
        if (state.fault == Fault::DiskFull && state.writes >= state.n) {
            sqlite3_int64 size = 0;
            const int result = methods(file)->xFileSize(inner(file), &size);
            if (result != SQLITE_OK)
                return result;
            // With 8192 bytes in the file, 4096 bytes at offset 4096 end at 8192 and pass; the
            // same amount at offset 8192 would end at 12288 and fails.
            if (offset + amount > size) {
                state.hit = true;
                return SQLITE_FULL;
            }
        }
    }
    return methods(file)->xWrite(inner(file), data, amount, offset);
}

int faultySync(sqlite3_file *file, int flags)
{
    // The counter comes last in the condition, so it moves only while this fault is armed.
    if (state.armed && state.fault == Fault::FailSync && ++state.syncs == state.n) {
        state.hit = true;
        return SQLITE_IOERR_FSYNC;
    }
    return methods(file)->xSync(inner(file), flags);
}

int close(sqlite3_file *file)
{
    const int result = methods(file)->xClose(inner(file));
    file->pMethods = nullptr;
    return result;
}

int read(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    if (state.armed && state.fault == Fault::FailRead && ++state.reads == state.n) {
        state.hit = true;
        return SQLITE_IOERR_READ;
    }
    return methods(file)->xRead(inner(file), data, amount, offset);
}

int truncate(sqlite3_file *file, sqlite3_int64 size)
{
    return methods(file)->xTruncate(inner(file), size);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return methods(file)->xFileSize(inner(file), size);
}

int lock(sqlite3_file *file, int level)
{
    if (state.armed && state.fault == Fault::Interleave && ++state.locks == state.n) {
        state.hit = true;
        // The work may open connections that lock through this same function. Disarming keeps
        // those requests from being counted or starting the work again.
        state.armed = false;
        interleaved();
        // The count already stands at n, so later requests go past it and the work is not
        // repeated.
        state.armed = true;
    }
    // With n = 1 no lock can be taken at all. Unlocking is not affected, so locks already held can
    // still be given up.
    if (state.armed && state.fault == Fault::BusyFrom && ++state.locks >= state.n) {
        state.hit = true;
        return SQLITE_BUSY;
    }
    return methods(file)->xLock(inner(file), level);
}

int unlock(sqlite3_file *file, int level)
{
    return methods(file)->xUnlock(inner(file), level);
}

int checkReservedLock(sqlite3_file *file, int *out)
{
    return methods(file)->xCheckReservedLock(inner(file), out);
}

int fileControl(sqlite3_file *file, int op, void *arg)
{
    return methods(file)->xFileControl(inner(file), op, arg);
}

int sectorSize(sqlite3_file *file)
{
    return methods(file)->xSectorSize(inner(file));
}

int deviceCharacteristics(sqlite3_file *file)
{
    return methods(file)->xDeviceCharacteristics(inner(file));
}

int shmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    // Methods older than version 2 end before the shared-memory members, so the version must be
    // checked before the pointer is read.
    if (methods(file)->iVersion < 2 || !methods(file)->xShmMap)
        return SQLITE_IOERR_SHMMAP;
    return methods(file)->xShmMap(inner(file), region, size, extend, out);
}

int shmLock(sqlite3_file *file, int offset, int count, int flags)
{
    if (methods(file)->iVersion < 2 || !methods(file)->xShmLock)
        return SQLITE_IOERR_SHMLOCK;
    return methods(file)->xShmLock(inner(file), offset, count, flags);
}

void shmBarrier(sqlite3_file *file)
{
    if (methods(file)->iVersion >= 2 && methods(file)->xShmBarrier)
        methods(file)->xShmBarrier(inner(file));
}

int shmUnmap(sqlite3_file *file, int deleteFlag)
{
    if (methods(file)->iVersion < 2 || !methods(file)->xShmUnmap)
        return SQLITE_OK;
    return methods(file)->xShmUnmap(inner(file), deleteFlag);
}

int fetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    // No memory mapping: every page goes through read and write, where the faults are.
    (void)file;
    (void)offset;
    (void)amount;
    *out = nullptr;
    // Success with a null pointer tells SQLite to read the page through xRead instead.
    return SQLITE_OK;
}

int unfetch(sqlite3_file *, sqlite3_int64, void *)
{
    return SQLITE_OK;
}

// Filled by position in the order of SQLite's struct; version 3 is what makes SQLite look at the
// last two.
const sqlite3_io_methods ioMethods = {
    3,
    close,
    read,
    faultyWrite,
    truncate,
    faultySync,
    fileSize,
    lock,
    unlock,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *ours = reinterpret_cast<File *>(file);
    // The block has room for both handles because install adds the real layer's size to
    // realOffset.
    ours->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + realOffset);
    file->pMethods = nullptr;
    const int result = real->xOpen(real, name, ours->real, flags, outFlags);
    // Without real methods there is nothing to close, and SQLite must not call ours.
    if (ours->real->pMethods)
        file->pMethods = &ioMethods;
    return result;
}

int remove(sqlite3_vfs *, const char *name, int syncDir)
{
    // On a hit the real deletion is not called, so the file stays on the disk.
    if (state.armed && state.fault == Fault::FailDelete && ++state.deletes == state.n) {
        state.hit = true;
        return SQLITE_IOERR_DELETE;
    }
    // The real functions get their own layer as first argument, not ours, since they may look up
    // their data in it.
    return real->xDelete(real, name, syncDir);
}

int access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return real->xAccess(real, name, flags, out);
}

int fullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return real->xFullPathname(real, name, size, out);
}

void *dlOpen(sqlite3_vfs *, const char *name)
{
    return real->xDlOpen(real, name);
}

void dlError(sqlite3_vfs *, int size, char *out)
{
    real->xDlError(real, size, out);
}

void (*dlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return real->xDlSym(real, handle, symbol);
}

void dlClose(sqlite3_vfs *, void *handle)
{
    real->xDlClose(real, handle);
}

int randomness(sqlite3_vfs *, int size, char *out)
{
    return real->xRandomness(real, size, out);
}

int sleep(sqlite3_vfs *, int microseconds)
{
    return real->xSleep(real, microseconds);
}

int currentTime(sqlite3_vfs *, double *out)
{
    return real->xCurrentTime(real, out);
}

int getLastError(sqlite3_vfs *, int size, char *out)
{
    return real->xGetLastError ? real->xGetLastError(real, size, out) : 0;
}

int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return real->xCurrentTimeInt64(real, out);
}

int setSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return real->xSetSystemCall(real, name, call);
}

sqlite3_syscall_ptr getSystemCall(sqlite3_vfs *, const char *name)
{
    return real->xGetSystemCall(real, name);
}

const char *nextSystemCall(sqlite3_vfs *, const char *name)
{
    return real->xNextSystemCall(real, name);
}

} // namespace

bool install()
{
    // A second call must not search again: the default would now be this layer, and it would
    // forward to itself.
    if (real)
        return true;
    real = sqlite3_vfs_find(nullptr);
    if (!real)
        return false;
    vfs = sqlite3_vfs {};
    vfs.iVersion = 3;
    // SQLite allocates this many bytes for each open file.
    vfs.szOsFile = static_cast<int>(realOffset) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = "faults";
    vfs.xOpen = open;
    vfs.xDelete = remove;
    vfs.xAccess = access;
    vfs.xFullPathname = fullPathname;
    vfs.xDlOpen = dlOpen;
    vfs.xDlError = dlError;
    vfs.xDlSym = dlSym;
    vfs.xDlClose = dlClose;
    vfs.xRandomness = randomness;
    vfs.xSleep = sleep;
    vfs.xCurrentTime = currentTime;
    vfs.xGetLastError = getLastError;
    vfs.xCurrentTimeInt64 = currentTimeInt64;
    vfs.xSetSystemCall = setSystemCall;
    vfs.xGetSystemCall = getSystemCall;
    vfs.xNextSystemCall = nextSystemCall;
    // The 1 makes it the default for connections that name no layer.
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}

void arm(Fault fault, int n)
{
    // A fresh state also clears hit and all the counters left by an earlier fault.
    state = State {true, fault, n, 0, 0, 0, 0, 0, false};
}

void beforeLock(int n, std::function<void()> work)
{
    interleaved = std::move(work);
    arm(Fault::Interleave, n);
}

void disarm()
{
    // Leaves hit and the counters as they are, so a test can disarm first and ask hit()
    // afterwards.
    state.armed = false;
}

bool hit()
{
    return state.hit;
}

} // namespace FaultVfs
