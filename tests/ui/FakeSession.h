// Stands in for the renderer behind Q7Plugin in these tests: the test binary's own definitions of
// Q7ProcessedSyncConnect and Q7GetMetaData take the place of the library's. Thread-safe.
#pragma once

#include <atomic>
#include <string>

namespace fakesession {

// Q7ProcessedSyncConnect gives 10 while busy is set, then finalCode.
extern std::atomic<bool> busy;
extern std::atomic<int> finalCode;
extern std::atomic<int> connectCalls;
// What Q7GetMetaData reports.
void setMetaData(const std::wstring& text);

} // namespace fakesession
