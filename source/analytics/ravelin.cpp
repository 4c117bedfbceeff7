/*
 * Loads Ravelin.dll from the plug-in folder once, on first use. It keeps the resolved entry points
 * in a single RavelinApi. gaSetParam stores parameters under their event name in PendingGaParams.
 * gaReport takes that event's parameters out and passes them as a RavelinParam array in one
 * ReportGA call. A missing entry point is logged, and the call becomes a no-op.
 */
#include "ravelin.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "common/q7PlugInAccess.h"
#include "common/stdpaths.h"
#include "logging/q7Logging.h"

std::unordered_map<std::string, std::unordered_map<std::string, std::string>> PendingGaParams;

RavelinApi loadRavelin()
{
    // The DLL path is built from the plug-in folder, not the search path.
    const std::filesystem::path path = stdpaths::fromWide(getPlugInFolderPath()) / "Ravelin.dll";
    HMODULE library = LoadLibraryW(stdpaths::toWide(path).c_str());
    if (!library)
        throw std::runtime_error("Failed to load Ravelin.dll");
    RavelinApi api;
    // Only InitGAWithoutClientID and ReportGA are given call signatures. The other entry points
    // are kept as raw FARPROC values.
    api.InitGA = GetProcAddress(library, "InitGA");
    api.InitGAWithoutClientID =
        reinterpret_cast<RavelinApi::InitGAWithoutClientIDFn>(GetProcAddress(library, "InitGAWithoutClientID"));
    api.ReportGA = reinterpret_cast<RavelinApi::ReportGAFn>(GetProcAddress(library, "ReportGA"));
    api.FlushGA = GetProcAddress(library, "FlushGA");
    api.DestroyGA = GetProcAddress(library, "DestroyGA");
    api.StartTimer = GetProcAddress(library, "StartTimer");
    api.GetTimerAtNum = GetProcAddress(library, "GetTimerAtNum");
    api.GetTimerAtString = GetProcAddress(library, "GetTimerAtString");
    return api;
}

RavelinApi& ravelinInstance()
{
    // If loadRavelin throws, the static is left uninitialised, so the next call tries the load
    // again.
    static RavelinApi api = loadRavelin();
    return api;
}

void gaInit(int kind, const std::wstring& application)
{
    RavelinApi& api = ravelinInstance();
    if (!api.InitGAWithoutClientID) {
        Q7_LOG_WARN("Ravelin.dll has no InitGAWithoutClientID; analytics not initialised");
        return;
    }
    api.InitGAWithoutClientID(kind, application.c_str());
}

// A later value for the same event and key replaces the earlier one.
void gaSetParam(const char* event, const char* key, const char* value) { PendingGaParams[event][key] = value; }

void gaReport(const char* event, bool flag)
{
    // A null or empty event name is ignored, and its pending parameters are kept.
    if (!event || !*event)
        return;
    // Taken out before the call, so a failed report leaves nothing behind for the next event.
    std::unordered_map<std::string, std::string> params;
    if (const auto it = PendingGaParams.find(event); it != PendingGaParams.end()) {
        params = std::move(it->second);
        PendingGaParams.erase(it);
    }
    RavelinApi& api = ravelinInstance();
    if (!api.ReportGA) {
        Q7_LOG_WARN("Ravelin.dll has no ReportGA; event {} dropped", event);
        return;
    }
    if (params.empty()) {
        api.ReportGA(event, nullptr, 0, flag);
        return;
    }
    // The array points into params' strings, which live until the call returns. The order of the
    // entries follows the map's iteration and is unspecified.
    std::vector<RavelinParam> array;
    array.reserve(params.size());
    for (const auto& [key, value] : params)
        array.push_back({key.c_str(), value.c_str()});
    api.ReportGA(event, array.data(), array.size(), flag);
}
