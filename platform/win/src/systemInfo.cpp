// The simulated system: language, code page, last error, clocks.
#include "windows.h"
#include "winSim.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace {

LANGID initialLangId()
{
    // The value is parsed with base 0, so "0x804" and "2052" both give 2052. An unset or empty
    // variable gives 1033.
    if (const char* v = std::getenv("Q7_SYSTEM_LANGID"); v && *v)
        return static_cast<LANGID>(std::strtoul(v, nullptr, 0));
    return 1033;
}

std::atomic<LANGID>& langId()
{
    // Read from the environment once, on first use; setSystemDefaultLangID later replaces it for
    // every thread.
    static std::atomic<LANGID> id{initialLangId()};
    return id;
}

std::atomic<UINT>& explicitAcp()
{
    // 0 means no code page was set, so ansiCodePage derives one from the language.
    // setAnsiCodePage(0) returns to that derivation.
    static std::atomic<UINT> cp{[] {
        const char* v = std::getenv("Q7_SYSTEM_ACP");
        return v && *v ? static_cast<UINT>(std::strtoul(v, nullptr, 0)) : 0u;
    }()};
    return cp;
}

// Each thread keeps its own last error, so SetLastError on one thread is never seen by
// GetLastError on another.
thread_local DWORD lastError = ERROR_SUCCESS;

// A default-constructed thread::id equals no running thread's id, so isUiThread is false
// everywhere until setUiThread is called.
std::atomic<std::thread::id> uiThread{};

std::mutex answererMutex;
winsim::ModalAnswerer answerer;

} // namespace

namespace winsim {

void setSystemDefaultLangID(LANGID id) { langId() = id; }

void setAnsiCodePage(UINT codePage) { explicitAcp() = codePage; }

UINT ansiCodePage()
{
    if (const UINT cp = explicitAcp(); cp != 0)
        return cp;
    return langId() == 2052 ? 936 : 1252;
}

void setUiThread() { uiThread = std::this_thread::get_id(); }

bool isUiThread() { return uiThread.load() == std::this_thread::get_id(); }

void setModalAnswerer(ModalAnswerer a)
{
    std::lock_guard lock(answererMutex);
    answerer = std::move(a);
}

int defaultAnswer(UINT flags)
{
    // Only the low four bits, the button set, choose the answer: a yes/no box answers IDYES, any
    // other box IDOK.
    switch (flags & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
    }
}

int askModal(const ModalQuestion& question)
{
    ModalAnswerer a;
    {
        std::lock_guard lock(answererMutex);
        // The answerer is copied under the lock and called outside it, so it may itself call
        // setModalAnswerer or askModal without deadlocking.
        a = answerer;
    }
    return a ? a(question) : defaultAnswer(question.flags);
}

} // namespace winsim

extern "C" {

LANGID GetSystemDefaultLangID() { return langId(); }

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

DWORD GetTickCount()
{
    using namespace std::chrono;
    // The DWORD cast keeps the low 32 bits of the milliseconds, so the count wraps after 2^32 ms,
    // about 49.7 days.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    return winsim::askModal({"MessageBoxW", text ? text : L"", caption ? caption : L"", type});
}

} // extern "C"
