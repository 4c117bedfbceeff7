/*
 * Holds the process's one Library, whose constructor draws a random token that both the renderer
 * link and the mesh stream carry. It hands out sessions keyed by increasing numbers, which callers
 * receive as pointer-typed handles.
 */
#include "Library.h"

#include <fmt/format.h>
#include <random>

namespace q7plugin {

namespace {

std::string freshToken()
{
    std::random_device device;
    return fmt::format("{:08x}{:08x}{:08x}{:08x}", device(), device(), device(), device());
}

} // namespace

Library& Library::instance()
{
    static auto* library = new Library;
    return *library;
}

// Members are built in declaration order, so token_ and installFolder_ are ready before link_ and
// stream_ take them.
Library::Library() : token_(freshToken()), link_(installFolder_, token_), stream_(token_) {}

std::string Library::dccPluginInfo() const
{
    std::lock_guard lock(mutex_);
    return dccPluginInfo_;
}

void Library::setDccPluginInfo(std::string info)
{
    std::lock_guard lock(mutex_);
    dccPluginInfo_ = std::move(info);
}

SessionHandle Library::createSession()
{
    std::lock_guard lock(mutex_);
    // Numbering starts at 1 and never reuses a number, so no handle is null and a destroyed
    // session's handle finds nothing.
    const uint64_t id = nextSession_++;
    sessions_[id] = std::make_shared<Session>(id, syncMode_.load() == 0);
    return reinterpret_cast<SessionHandle>(static_cast<uintptr_t>(id));
}

bool Library::destroySession(SessionHandle handle)
{
    std::lock_guard lock(mutex_);
    return sessions_.erase(number(handle)) == 1;
}

std::shared_ptr<Session> Library::find(SessionHandle handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(number(handle));
    return it == sessions_.end() ? nullptr : it->second;
}

std::string Library::documentOf(const Session& session) const
{
    return session.modelFilePath().empty() ? link_.linkedDocument() : session.modelFilePath();
}

} // namespace q7plugin
