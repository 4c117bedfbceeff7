/*
 * Ties a document to the event watcher and sends spdlog's default logger into a 256-line
 * ring-buffer sink for as long as the object lives, putting the previous logger back in the
 * destructor. lines() drains the messages by swapping in a fresh sink and logger. recording() ends
 * the building phase, and id, marked and definitionFlags read the change set by object name.
 */
#include "WatchedDocument.h"

// The previous logger is taken in the initialiser list, before the constructor body replaces it,
// so that the destructor can restore it.
WatchedDocument::WatchedDocument()
    : sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)), previousLogger(spdlog::default_logger())
{
    auto logger = std::make_shared<spdlog::logger>("q7plugin", sink);
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
    watcher.Register();
    watcher.Enable(true);
}

WatchedDocument::~WatchedDocument()
{
    // Teardown runs in reverse of construction: the watcher stops reacting, unregisters, and only
    // then does logging return to the earlier logger.
    watcher.Enable(false);
    watcher.UnRegister();
    spdlog::set_default_logger(previousLogger);
}

WatchedDocument& WatchedDocument::recording()
{
    build.done();
    watcher.setChangeSet(&changes);
    // Called only for its side effect of discarding the lines logged while the document was built.
    lines();
    return *this;
}

std::vector<std::string> WatchedDocument::lines()
{
    std::vector<std::string> result;
    for (std::string line : sink->last_formatted()) {
        // The pattern adds the line end.
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        result.push_back(line);
    }
    // A ring buffer cannot be emptied: a fresh sink takes its place.
    sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
    auto logger = std::make_shared<spdlog::logger>("q7plugin", sink);
    logger->set_pattern("%v");
    spdlog::set_default_logger(logger);
    return result;
}

std::set<std::wstring> WatchedDocument::marked(const std::vector<std::wstring>& names)
{
    std::set<std::wstring> result;
    for (const auto& name : names)
        if (marked(name))
            result.insert(name);
    return result;
}

long long WatchedDocument::definitionFlags(const std::wstring& name)
{
    // The name goes through the builder's definition index to reach the table entry and its id.
    const auto* definition = doc.m_instance_definition_table[build.definitionIndex(name)];
    const auto entry = changes.instanceDefinitions().find(definition->Id());
    return entry == changes.instanceDefinitions().end() ? -1 : static_cast<long long>(entry->second.flags);
}

ON_UUID WatchedDocument::id(const std::wstring& name)
{
    const auto known = ids.find(name);
    // Only the first call asks the builder, so a name still resolves after its object is purged
    // from the document.
    return known != ids.end() ? known->second : ids.emplace(name, build.object(name).Id()).first->second;
}
