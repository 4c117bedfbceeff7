/*
 * Supplies the test binary's own definitions of the two library calls, driven by atomics and a
 * meta-data text that tests set from any thread; every connect call is counted.
 */
#include "FakeSession.h"

#include <cwchar>
#include <mutex>

#include "Q7Plugin.h"

namespace fakesession {

std::atomic<bool> busy{false};
std::atomic<int> finalCode{0};
std::atomic<int> connectCalls{0};

namespace {
std::mutex metaDataMutex;
std::wstring metaData;
} // namespace

void setMetaData(const std::wstring& text)
{
    std::lock_guard lock(metaDataMutex);
    metaData = text;
}

} // namespace fakesession

extern "C" int Q7ProcessedSyncConnect(SessionHandle)
{
    ++fakesession::connectCalls;
    // While busy is set the call keeps answering 10; once a test clears it, the stored final code
    // is returned.
    return fakesession::busy ? 10 : fakesession::finalCode.load();
}

// Like the library: copies what fits (capacity counts the terminator) and reports the length needed.
extern "C" int Q7GetMetaData(SessionHandle, wchar_t* buffer, int capacity)
{
    std::lock_guard lock(fakesession::metaDataMutex);
    const int length = static_cast<int>(fakesession::metaData.size());
    if (buffer && capacity > 0) {
        // Example: with 5 characters stored and capacity 3, it copies 2, writes the terminator at
        // index 2 and returns 6, so a caller can retry with a larger buffer.
        const int n = length < capacity - 1 ? length : capacity - 1;
        std::wmemcpy(buffer, fakesession::metaData.c_str(), static_cast<size_t>(n));
        buffer[n] = L'\0';
    }
    return length + 1;
}
