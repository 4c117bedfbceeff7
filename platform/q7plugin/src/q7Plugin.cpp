// Process-wide calls of Q7Plugin.h.
#include "Q7Plugin.h"

#include "ApiCall.h"
#include "ClientId.h"
#include "Environment.h"
#include "WideBuffer.h"
#include "q7wire/Socket.h"
#include "q7wire/WideText.h"

#include <filesystem>
#include <system_error>

using namespace q7plugin;
using nlohmann::json;

// The journal records null when no pointer is given. Existing sessions keep the mode they were
// created with, since a Session's mode is const.
Q7PLUGIN_API int SetSyncMode(int* mode)
{
    return processCall(
        "SetSyncMode", [&] { return json{{"mode", mode ? json(*mode) : json(nullptr)}}; },
        [&] {
            // A null pointer is refused before it is dereferenced.
            if (!mode || (*mode != 0 && *mode != 1)) {
                logError("SetSyncMode: the mode must point to 0 (export) or 1 (sync)");
                return kInvalidCall;
            }
            Library::instance().setSyncMode(*mode);
            return 0;
        });
}

Q7PLUGIN_API int Q7GetLogDir(wchar_t* buffer, int capacity)
{
    // Declared outside the lambdas so the journal can record the text the body produced.
    std::wstring text;
    return processCall(
        "Q7GetLogDir", [&] { return json{{"capacity", capacity}, {"text", q7wire::utf8FromWide(text)}}; },
        [&] {
            const std::filesystem::path dir = environment::logDirectory();
            std::error_code ec;
            // A failure to create the directory is ignored: the path is still returned.
            if (!dir.empty())
                std::filesystem::create_directories(dir, ec);
            text = q7wire::wideFromUtf8(dir.string());
            // Returns the number of units copied, not the full length, so a truncated result shows
            // as a count below the text's length.
            return copyTruncated(text, buffer, capacity);
        });
}

Q7PLUGIN_API int Q7GetRenderVersion(wchar_t* buffer, int capacity)
{
    std::string version;
    return processCall(
        "Q7GetRenderVersion", [&] { return json{{"capacity", capacity}, {"text", version}}; },
        [&] {
            version = Library::instance().link().rendererVersion();
            return copyTruncated(q7wire::wideFromUtf8(version), buffer, capacity);
        });
}

Q7PLUGIN_API int Q7GetCid(char* buffer, int capacity)
{
    std::string cid;
    // Captured for the journal, like the text in Q7GetLogDir.
    return processCall(
        "Q7GetCid", [&] { return json{{"capacity", capacity}, {"text", cid}}; },
        [&] {
            cid = clientId();
            return copyTruncated(cid, buffer, capacity);
        });
}

Q7PLUGIN_API int Q7SetDccPluginInfo(const wchar_t* info)
{
    return processCall(
        "Q7SetDccPluginInfo", [&] { return json{{"info", journalText(info)}}; },
        [&] {
            Library::instance().setDccPluginInfo(q7wire::utf8FromWide(info));
            return 0;
        });
}

Q7PLUGIN_API int StartLinkQ7Render(const wchar_t* documentPath)
{
    return processCall(
        "StartLinkQ7Render", [&] { return json{{"documentPath", journalText(documentPath)}}; },
        [&] { return Library::instance().link().start(q7wire::utf8FromWide(documentPath)); });
}

Q7PLUGIN_API bool SetQ7RenderPath(const wchar_t* folder)
{
    return processCall(
               "SetQ7RenderPath", [&] { return json{{"folder", journalText(folder)}}; },
               [&] {
                   const std::string path = q7wire::utf8FromWide(folder);
                   // The 1 or 0 goes through processCall and is turned into bool by the == 1
                   // below. Any other result from processCall also reads as false.
                   if (Library::instance().installFolder().choose(path))
                       return 1;
                   logWarning("SetQ7RenderPath: \"{}\" holds no renderer executable \"{}\"", path,
                              InstallFolder::kExecutableName);
                   return 0;
               }) == 1;
}

Q7PLUGIN_API int Q7InitTesslineClient(const char* host, int port, int timeoutMs, const char* clientName)
{
    return processCall(
        "Q7InitTesslineClient",
        [&] {
            return json{{"host", journalText(host)}, {"port", port}, {"timeoutMs", timeoutMs},
                        {"clientName", journalText(clientName)}};
        },
        [&] {
            // The range is checked before the port is narrowed to uint16_t.
            if (!host || !clientName || port <= 0 || port > 65535) {
                logError("Q7InitTesslineClient: a host, a port from 1 to 65535 and a client name are needed");
                return kInvalidCall;
            }
            // A host that is not loopback is refused with 8, the same code as an unreachable
            // renderer.
            if (!q7wire::Socket::isLoopback(host)) {
                logError("Q7InitTesslineClient: \"{}\" is not a loopback address; the renderer is reached on this machine only", host);
                return 8;
            }
            // The environment overrides win over the arguments. A timeoutMs of 0 or less means
            // 90000 ms.
            const auto effectivePort = environment::portOverride().value_or(static_cast<uint16_t>(port));
            const auto timeout = environment::timeoutOverride().value_or(
                std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 90000));
            // An already usable stream is kept, and 0 is returned without reconnecting.
            return Library::instance().stream().connect(host, effectivePort, timeout, clientName);
        });
}
