// Test access to Q7Plugin: the call journal, the library's own log lines and requests to the
// linked renderer. Not part of the renderer maker's interface; the plug-in never includes it.
// Every function is thread-safe.
//
// The journal records each call of Q7Plugin.h: its order, the calling thread (Linux thread id), the
// session (0 for process calls), the sync mode at the call, the arguments and the result. It is
// kept in memory once setJournalEnabled(true) was called, and written as JSON lines to the file
// named by the environment variable Q7PLUGIN_JOURNAL (docs/q7plugin.md, "Call journal").
#pragma once

#include "Q7Plugin.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#if defined(Q7PLUGIN_BUILD)
#define Q7PLUGIN_TESTING_API __attribute__((visibility("default")))
#else
#define Q7PLUGIN_TESTING_API
#endif

namespace q7plugin::testing {

struct JournalEntry {
    uint64_t order = 0;
    long thread = 0;
    uint64_t session = 0;
    std::string function;
    int syncMode = 1;
    nlohmann::json args;
    int result = 0;
};

Q7PLUGIN_TESTING_API void setJournalEnabled(bool enabled);
// Entries in call order.
Q7PLUGIN_TESTING_API std::vector<JournalEntry> journal();
Q7PLUGIN_TESTING_API void clearJournal();
// The number a journal entry carries for this handle.
Q7PLUGIN_TESTING_API uint64_t sessionNumber(SessionHandle session);
// Q7Plugin's own log lines ("Q7Plugin [level] text"), the most recent 1000.
Q7PLUGIN_TESTING_API std::vector<std::string> logLines();
// Sends a control request (docs/renderer.md, "Control requests") over the link made by
// StartLinkQ7Render; no value when there is no link or the renderer did not answer.
Q7PLUGIN_TESTING_API std::optional<nlohmann::json> rendererRequest(const nlohmann::json& request);
// The renderer's scene dump, through the link.
Q7PLUGIN_TESTING_API std::optional<nlohmann::json> rendererDump();

} // namespace q7plugin::testing
