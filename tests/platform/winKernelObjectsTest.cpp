/*
 * Exercises emulated kernel objects. Named mutexes report ERROR_ALREADY_EXISTS while any handle is
 * open and are created afresh once all are closed. Library loading fails with a null handle and an
 * error code. SRW locks, set up either way, admit readers together and writers alone; blocking is
 * observed through std::async futures and short timeouts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <unistd.h>

#include "windows.h"

namespace {

// The process id keeps separate runs of this binary from sharing an object name.
std::wstring uniqueName(const wchar_t* base) { return base + std::to_wstring(::getpid()); }

TEST(NamedMutex, SecondCreatorOpensTheExistingObject)
{
    // The name deliberately holds spaces, slashes and "..", and must still work as a plain name.
    const std::wstring name = uniqueName(L"Q7 test mutex/../x ");
    HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    // A successful fresh create sets ERROR_SUCCESS rather than leaving the old error.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // The object lives while a handle is open anywhere.
    CloseHandle(first);
    HANDLE third = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);
    CloseHandle(third);

    // With every handle closed, the object is gone, so this create is fresh again.
    HANDLE fresh = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fresh);
}

TEST(Libraries, MissingLibraryGivesNullAndAnError)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(L"/nonexistent/Ravelin.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A null module gives a null procedure address.
    EXPECT_EQ(GetProcAddress(nullptr, "InitGA"), nullptr);
}

TEST(SlimReaderWriterLock, SharedOwnersTogetherExclusiveAlone)
{
    using namespace std::chrono_literals;
    // Covers a lock set up by SRWLOCK_INIT alone and one also passed through InitializeSRWLock.
    for (bool staticInit : {false, true}) {
        SRWLOCK lock = SRWLOCK_INIT;
        if (!staticInit)
            InitializeSRWLock(&lock);

        // A second reader gets in while the first holds the lock.
        AcquireSRWLockShared(&lock);
        auto reader = std::async(std::launch::async, [&] {
            AcquireSRWLockShared(&lock);
            ReleaseSRWLockShared(&lock);
        });
        ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
        // A writer waits for the reader to leave.
        auto writer = std::async(std::launch::async, [&] {
            AcquireSRWLockExclusive(&lock);
            ReleaseSRWLockExclusive(&lock);
        });
        // Still pending after 50 ms is taken as proof that the writer is blocked behind the shared
        // hold.
        EXPECT_EQ(writer.wait_for(50ms), std::future_status::timeout);
        // Releasing the last shared hold must let the waiting writer in.
        ReleaseSRWLockShared(&lock);
        ASSERT_EQ(writer.wait_for(10s), std::future_status::ready);

        // A reader waits for the writer to leave.
        AcquireSRWLockExclusive(&lock);
        auto lateReader = std::async(std::launch::async, [&] {
            AcquireSRWLockShared(&lock);
            ReleaseSRWLockShared(&lock);
        });
        EXPECT_EQ(lateReader.wait_for(50ms), std::future_status::timeout);
        ReleaseSRWLockExclusive(&lock);
        ASSERT_EQ(lateReader.wait_for(10s), std::future_status::ready);
    }
}

} // namespace
