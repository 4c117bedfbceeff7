/*
 * Implements the exported calls by appending one compact JSON line per recorded call to the file
 * named by RAVELIN_EVENTS_FILE. Null texts become empty strings, and every function returns 0.
 */
#include "Ravelin.h"

#include "q7wire/WideText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

// Serializes appends within the process so that lines from two threads do not interleave.
std::mutex fileMutex;

// Appends one line to $RAVELIN_EVENTS_FILE; nothing when it is not set. Invalid UTF-8 in the
// caller's texts is replaced, never a reason to drop the line.
void append(const nlohmann::json& entry)
{
    // Read on every call, so setting or clearing the variable takes effect at once.
    const char* file = std::getenv("RAVELIN_EVENTS_FILE");
    if (!file || !*file)
        return;
    const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(fileMutex);
    // The file is opened and closed for each line; O_APPEND puts each write at the current end of
    // the file.
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    size_t written = 0;
    // Continues after short writes and EINTR; any other failure drops the rest of the line
    // silently.
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

} // namespace

RAVELIN_API int InitGA(int kind, const wchar_t* application, const char* clientId)
{
    append({{"call", "InitGA"}, {"kind", kind}, {"application", q7wire::utf8FromWide(application)},
            {"clientId", clientId ? clientId : ""}});
    return 0;
}

RAVELIN_API int InitGAWithoutClientID(int kind, const wchar_t* application)
{
    append({{"call", "InitGAWithoutClientID"}, {"kind", kind}, {"application", q7wire::utf8FromWide(application)}});
    return 0;
}

RAVELIN_API int ReportGA(const char* eventName, const RavelinParam* params, size_t count, bool flag)
{
    // Parameters stay in the order given, as [key, value] pairs.
    nlohmann::json pairs = nlohmann::json::array();
    // A null params array gives an empty list, whatever count says.
    for (size_t i = 0; params && i < count; ++i)
        pairs.push_back({params[i].key ? params[i].key : "", params[i].value ? params[i].value : ""});
    append({{"call", "ReportGA"}, {"event", eventName ? eventName : ""}, {"params", pairs}, {"flag", flag}});
    return 0;
}

// These record nothing.
RAVELIN_API int FlushGA() { return 0; }
RAVELIN_API int DestroyGA() { return 0; }
RAVELIN_API int StartTimer(const char*) { return 0; }
RAVELIN_API long long GetTimerAtNum(int) { return 0; }
RAVELIN_API long long GetTimerAtString(const char*) { return 0; }
