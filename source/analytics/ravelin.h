// The bridge to Ravelin, the web-analytics library loaded at run time from the plug-in folder.
// Parameters are collected per event and handed over in one ReportGA call. User-interface
// thread only (ravelinInstance itself is safe to reach from any thread).
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "windows.h"

struct RavelinParam {
    const char* key;
    const char* value;
};

struct RavelinApi {
    using InitGAWithoutClientIDFn = int (*)(int kind, const wchar_t* application);
    using ReportGAFn = int (*)(const char* eventName, const RavelinParam* params, size_t count, bool flag);

    FARPROC InitGA = nullptr;
    InitGAWithoutClientIDFn InitGAWithoutClientID = nullptr;
    ReportGAFn ReportGA = nullptr;
    FARPROC FlushGA = nullptr;
    FARPROC DestroyGA = nullptr;
    FARPROC StartTimer = nullptr;
    FARPROC GetTimerAtNum = nullptr;
    FARPROC GetTimerAtString = nullptr;
};

// Parameters collected for events not yet reported: event -> key -> value.
extern std::unordered_map<std::string, std::unordered_map<std::string, std::string>> PendingGaParams;

// Throws std::runtime_error("Failed to load Ravelin.dll"); the library is never freed.
RavelinApi loadRavelin();
// Loaded on first use; a failed load is tried again at the next use.
RavelinApi& ravelinInstance();

void gaInit(int kind, const std::wstring& application);
void gaSetParam(const char* event, const char* key, const char* value);
void gaReport(const char* event, bool flag);
