// Slim reader-writer locks over POSIX reader-writer locks. Writers are preferred, so a steady
// stream of readers cannot keep a writer waiting for ever (the Windows lock is not fair either,
// but it does not starve writers).
#include "windows.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(int result, const char* operation)
{
    // A failure here is a misuse of the lock (released without being held, or never initialised):
    // a bug in the caller that must not go on silently.
    if (result != 0) {
        std::fprintf(stderr, "SRWLOCK: %s failed (%d)\n", operation, result);
        std::abort();
    }
}

} // namespace

void InitializeSRWLock(PSRWLOCK lock)
{
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    check(pthread_rwlock_init(&lock->lock, &attributes), "InitializeSRWLock");
    pthread_rwlockattr_destroy(&attributes);
}

void AcquireSRWLockShared(PSRWLOCK lock) { check(pthread_rwlock_rdlock(&lock->lock), "AcquireSRWLockShared"); }

void AcquireSRWLockExclusive(PSRWLOCK lock) { check(pthread_rwlock_wrlock(&lock->lock), "AcquireSRWLockExclusive"); }

void ReleaseSRWLockShared(PSRWLOCK lock) { check(pthread_rwlock_unlock(&lock->lock), "ReleaseSRWLockShared"); }

void ReleaseSRWLockExclusive(PSRWLOCK lock) { check(pthread_rwlock_unlock(&lock->lock), "ReleaseSRWLockExclusive"); }
