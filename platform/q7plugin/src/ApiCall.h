// The frame of every exported call: its place in the journal, the session lookup and the
// session's lock for the whole call. `args` builds the journal's arguments and runs only while
// the journal is active.
#pragma once

#include "Journal.h"
#include "Library.h"
#include "Log.h"
#include "q7wire/WideText.h"

#include <mutex>

namespace q7plugin {

// Result of a call on an unknown session or with unusable arguments.
inline constexpr int kInvalidCall = -1;

// A text argument of an exported call, as the wire carries it (UTF-8).
inline std::string text(const wchar_t* value)
{
    return q7wire::utf8FromWide(value);
}

template <typename Args, typename Body>
int processCall(const char* function, Args&& args, Body&& body)
{
    Journal& journal = Journal::instance();
    const bool journaled = journal.active();
    const uint64_t order = journaled ? journal.begin() : 0;
    const int result = body();
    if (journaled)
        journal.record(order, function, 0, args(), result, Library::instance().syncMode());
    return result;
}

template <typename Args, typename Body>
int sessionCall(const char* function, SessionHandle handle, Args&& args, Body&& body)
{
    Journal& journal = Journal::instance();
    const bool journaled = journal.active();
    const uint64_t order = journaled ? journal.begin() : 0;
    int result = kInvalidCall;
    if (auto session = Library::instance().find(handle)) {
        std::lock_guard lock(session->mutex());
        result = body(*session);
    } else {
        logError("{}: unknown session {}", function, Library::number(handle));
    }
    if (journaled)
        journal.record(order, function, Library::number(handle), args(), result, Library::instance().syncMode());
    return result;
}

} // namespace q7plugin
