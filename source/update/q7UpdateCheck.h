// The update check: once per load the plug-in asks the maker's update service whether a newer
// plug-in exists and keeps the answer's body; the first sync operation after load and the
// settings dialog read it. The request runs on a task of its own while the load waits for it;
// everything else runs on the UI thread.
//
// The service's base address comes from the environment variable Q7_UPDATE_SERVICE_URL
// (docs/dialogs.md gives the default).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <cpr/cpr.h>

// The body of the service's answer; empty until one came. Written once, while the load waits.
extern std::string UpdateResponseBody;

struct UpdateInfo {
    std::string latestVersion;
    std::string address;
    bool canUpgrade = false;
    // The body parsed, "code" was 0 and every member had its type.
    bool valid = false;
};

// The service's base address: Q7_UPDATE_SERVICE_URL, or the default.
std::string updateServiceBaseAddress();

// Asks the service and waits for the answer, at most the request's time-out of 2000 ms.
void requestUpdateInfo();
// Posts a JSON object made of the (value, key) pairs (a later key replaces an earlier value) and
// returns once onResponse has run. onResponse runs on the request's own thread.
void postJson(const std::string& url, std::function<void(const cpr::Response&)> onResponse,
              const std::vector<std::pair<std::string, std::string>>& members);
// Keeps the body of an answer that arrived, whatever its HTTP status; a failed transfer, or a body
// larger than 8 KiB, keeps nothing. Runs on the request's thread.
void onUpdateResponse(const cpr::Response& response);
// Offers the newer version, when the answer names one; true when it did (the operation that asked
// then stops, whatever the user chose).
bool promptForUpdate();
UpdateInfo parseUpdateInfo();
// Opens the download address in the user's browser. Only http and https addresses are opened;
// anything else is refused and logged. True when the shell reports that it opened the address.
bool openDownloadAddress(const std::string& address);
