/*
 * Asks a web service whether a newer plug-in exists, keeps the answer, and later turns it into a
 * prompt. requestUpdateInfo posts the plug-in type, version and cid through postJson. Its
 * callback, onUpdateResponse, stores the raw body in UpdateResponseBody and parses nothing.
 * promptForUpdate and the settings panel each call parseUpdateInfo on that stored body whenever
 * they need it. Only openDownloadAddress passes anything to the shell, and only after isWebAddress
 * accepts the address.
 */
#include "q7UpdateCheck.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>
#include <shellapi.h>

#include "analytics/Q7ReporterGA.h"
#include "common/q7CommandLine.h"
#include "common/q7PlugInIdentity.h"
#include "common/q7TextConversion.h"
#include "logging/q7Logging.h"
#include "rhinoSdk.h"
#include "sync/rendererQueries.h"
#include "ui/UiText.h"

// Written by the request's thread and read on the UI thread. The load waiting for the request is
// what puts the write before any read.
std::string UpdateResponseBody;

namespace {

constexpr char kServiceAddressVariable[] = "Q7_UPDATE_SERVICE_URL";
constexpr char kDefaultServiceAddress[] = "https://update.q7tidelink.invalid";
constexpr char kUpdatePath[] = "/vantor-api/upgrade/pluginUpdateAvailable";
constexpr char kPluginType[] = "10";
// A slow or absent service costs the load at most this much time, and then no answer is kept.
constexpr auto kRequestTimeout = std::chrono::milliseconds(2000);
// Counted in wide characters, terminator included. A formatted prompt that does not fit here means
// no prompt is shown.
constexpr size_t kPromptCapacity = 1024;
// The service answers with a few hundred bytes; a larger body is not its answer and is not kept.
constexpr size_t kMaxAnswerBytes = 8 * 1024;
// ShellExecute's results above 32 mean success.
constexpr INT_PTR kShellSuccessAbove = 32;

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// An http or https address with a host, and nothing in it that a shell or an opener could take
// for something else (blanks, control characters).
bool isWebAddress(const std::string& address)
{
    size_t hostStart = 0;
    if (startsWithNoCase(address, "https://"))
        hostStart = 8;
    else if (startsWithNoCase(address, "http://"))
        hostStart = 7;
    else
        return false;
    if (address.size() <= hostStart || address[hostStart] == '/')
        return false;
    // Checks the whole string, scheme included. Bytes from 0x80 upward pass, so UTF-8 text in a
    // path is allowed.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

std::string updateServiceBaseAddress()
{
    const char* configured = std::getenv(kServiceAddressVariable);
    // A variable that is set but empty counts as unset.
    return configured && *configured ? configured : kDefaultServiceAddress;
}

void requestUpdateInfo()
{
    const std::string cid = getCid();
    // Each pair is (value, key), the order postJson reads them in.
    const std::vector<std::pair<std::string, std::string>> members = {
        {kPluginType, "pluginType"}, {kPlugInVersion, "version"}, {cid, "cid"}};
    postJson(updateServiceBaseAddress() + kUpdatePath, &onUpdateResponse, members);
}

void postJson(const std::string& url, std::function<void(const cpr::Response&)> onResponse,
              const std::vector<std::pair<std::string, std::string>>& members)
{
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [value, key] : members)
        body[key] = value;
    // The future is dropped at once; dropping it waits for the request and its callback.
    cpr::PostCallback(std::move(onResponse), cpr::Url{url}, cpr::Body{body.dump()},
                      cpr::Header{{"content-type", "application/json"}}, cpr::Timeout{kRequestTimeout});
}

void onUpdateResponse(const cpr::Response& response)
{
    // Only a failed transfer stops here. A body sent with a 404 or 500 status is still kept and
    // left to parseUpdateInfo, which accepts it only if its code is 0.
    if (response.error.code != cpr::ErrorCode::OK)
        return;
    // A body of exactly 8192 bytes is kept. One of 8193 bytes is dropped, leaving
    // UpdateResponseBody as it was.
    if (response.text.size() > kMaxAnswerBytes) {
        Q7_LOG_WARN("the update answer of {} bytes is larger than {} bytes; it is not kept", response.text.size(),
                    kMaxAnswerBytes);
        return;
    }
    UpdateResponseBody = response.text;
}

UpdateInfo parseUpdateInfo()
{
    UpdateInfo info;
    try {
        // An empty body, meaning no answer has come yet, throws here and yields an invalid info.
        const auto body = nlohmann::json::parse(UpdateResponseBody);
        // Compared as a number: converting a code like 1e20 to an int first is undefined.
        const auto& code = body.at("code");
        // A code sent as the string "0" is not a number, so it is refused.
        if (!code.is_number() || code != 0)
            return info;
        const auto& data = body.at("data");
        // at throws when a member is missing, and get throws when a member has another type, such
        // as canUpgrade sent as the string "true". Either way the catch below takes over.
        info.canUpgrade = data.at("canUpgrade").get<bool>();
        info.address = data.at("address").get<std::string>();
        info.latestVersion = data.at("latestVersion").get<std::string>();
        info.valid = true;
    } catch (const std::exception&) {
        // Resets every field, since values set before the throw would otherwise leak out. For
        // example, canUpgrade could be left true from a body whose address is missing.
        info = UpdateInfo{};
    }
    return info;
}

bool openDownloadAddress(const std::string& address)
{
    if (!isWebAddress(address)) {
        Q7_LOG_WARN("the download address is not an http or https address; not opened: {}", address);
        return false;
    }
    // The address is passed to explorer.exe as its argument, not as the file to open.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", "explorer.exe", address.c_str(), nullptr, SW_SHOW));
    // ShellExecute reports failure as a code of 32 or less cast to a handle, such as 2 for a file
    // that was not found.
    return result > kShellSuccessAbove;
}

bool promptForUpdate()
{
    // No answer came, so there is nothing to offer, and parsing an empty body is skipped.
    if (UpdateResponseBody.empty())
        return false;
    const UpdateInfo info = parseUpdateInfo();
    if (!info.valid || !info.canUpgrade)
        return false;

    // Both versions are widened from the thread's ANSI code page, because the prompt is a wide
    // string.
    const std::wstring latest = wideFromMultiByte(CP_THREAD_ACP, info.latestVersion.c_str(), -1);
    const std::wstring current = wideFromMultiByte(CP_THREAD_ACP, kPlugInVersion, -1);
    wchar_t text[kPromptCapacity] = {};
    // txtNewVersion takes the latest version first and the current one second. A negative result,
    // such as a prompt too long for kPromptCapacity, means no prompt is shown, and the operation
    // that asked goes on.
    if (swprintf_s(text, kPromptCapacity, txtNewVersion, latest.c_str(), current.c_str()) < 0) {
        Q7_LOG_WARN("the update answer's version ({} characters) does not fit the prompt; no prompt",
                    info.latestVersion.size());
        return false;
    }
    // Whatever the user picks, the function returns true. Only OK opens the address and records
    // the result.
    if (RhinoMessageBox(text, messageBoxTitle(), MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) {
        const bool opened = openDownloadAddress(info.address);
        Q7ReporterGA event("management");
        event.addProperty("operation", "upgrade");
        event.addProperty("result", opened ? "success" : "fail");
    }
    return true;
}
