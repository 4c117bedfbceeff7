/*
 * Test hooks over the library's internals: they turn the in-memory journal on or off, read it and
 * clear it. They also map a handle to its session number, return captured log lines and pass raw
 * requests to the renderer link. rendererDump sends a "dump" request and returns only that member
 * of the reply.
 */
#include "Q7PluginTesting.h"

#include "Journal.h"
#include "Library.h"
#include "Log.h"

namespace q7plugin::testing {

void setJournalEnabled(bool enabled)
{
    Journal::instance().setMemoryEnabled(enabled);
}

std::vector<JournalEntry> journal()
{
    return Journal::instance().entries();
}

void clearJournal()
{
    Journal::instance().clear();
}

uint64_t sessionNumber(SessionHandle session)
{
    return Library::number(session);
}

std::vector<std::string> logLines()
{
    return capturedLogLines();
}

std::optional<nlohmann::json> rendererRequest(const nlohmann::json& request)
{
    return Library::instance().link().request(request);
}

std::optional<nlohmann::json> rendererDump()
{
    auto reply = rendererRequest({{"request", "dump"}});
    // No reply, or a reply without "dump", gives no value. Otherwise the member is moved out of
    // the reply.
    if (!reply || !reply->contains("dump"))
        return std::nullopt;
    return std::move((*reply)["dump"]);
}

} // namespace q7plugin::testing
