// A stand-in document watched by the plug-in's document event watcher, recording into a change
// set of its own, with the watcher's log lines caught by a test sink. Build the document first;
// recording() then attaches the change set and forgets the lines of building. User-interface
// thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "ChangeSet.h"
#include "DocumentBuilder.h"
#include "q7RhEventWatcher.h"
#include "rhinoHost/DocumentEditor.h"

class WatchedDocument {
public:
    WatchedDocument();
    ~WatchedDocument();
    WatchedDocument(const WatchedDocument&) = delete;
    WatchedDocument& operator=(const WatchedDocument&) = delete;

    // Adds what the builder holds, attaches the change set and forgets the lines so far.
    WatchedDocument& recording();

    // The log lines since recording() (or the last call), message text only.
    std::vector<std::string> lines();
    // Of the named objects, those with an object entry.
    std::set<std::wstring> marked(const std::vector<std::wstring>& names);
    bool marked(const std::wstring& name) { return changes.objects().count(id(name)) != 0; }
    // The named object's id, remembered at the first call, so that it is known after a purge.
    ON_UUID id(const std::wstring& name);
    // The flags of the definition's entry; -1 when it has none.
    long long definitionFlags(const std::wstring& name);

    CRhinoDoc doc;
    rhinohost::DocumentEditor edit{doc};
    DocumentBuilder build{doc};
    Q7RhEventWatcher watcher;
    ChangeSet changes;

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    std::shared_ptr<spdlog::logger> previousLogger;
    std::map<std::wstring, ON_UUID> ids;
};
