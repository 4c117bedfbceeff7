// Ravelin: the maker's web-analytics library, loaded by the plug-in at run time from its own
// folder ("Ravelin.dll"). On this machine it transmits nothing: when the environment variable
// RAVELIN_EVENTS_FILE names a file, every call that would send something is appended to it as
// one JSON line (docs/analytics.md), so users and tests can see exactly what would be sent.
//
// Thread safety: every function may be called from any thread; lines are appended whole.
#pragma once

#include <cstddef>

#define RAVELIN_API extern "C" __attribute__((visibility("default")))

// One event parameter; both texts UTF-8, valid only during the call.
struct RavelinParam {
    const char* key;
    const char* value;
};

RAVELIN_API int InitGA(int kind, const wchar_t* application, const char* clientId);
RAVELIN_API int InitGAWithoutClientID(int kind, const wchar_t* application);
RAVELIN_API int ReportGA(const char* eventName, const RavelinParam* params, size_t count, bool flag);
RAVELIN_API int FlushGA();
RAVELIN_API int DestroyGA();
RAVELIN_API int StartTimer(const char* name);
RAVELIN_API long long GetTimerAtNum(int index);
RAVELIN_API long long GetTimerAtString(const char* name);
