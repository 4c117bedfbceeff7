// Q7Plugin's process-wide state: sync mode, plug-in information, the sessions, the install
// folder, the link and the mesh stream. Created on first use and never destroyed, so threads it
// started stay valid until the process ends. Thread-safe.
#pragma once

#include "InstallFolder.h"
#include "Q7Plugin.h"
#include "RendererLink.h"
#include "Session.h"
#include "StreamClient.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace q7plugin {

class Library {
public:
    static Library& instance();

    int syncMode() const { return syncMode_.load(); }
    void setSyncMode(int mode) { syncMode_ = mode; }
    std::string dccPluginInfo() const;
    void setDccPluginInfo(std::string info);

    SessionHandle createSession();
    bool destroySession(SessionHandle handle);
    std::shared_ptr<Session> find(SessionHandle handle) const;
    static uint64_t number(SessionHandle handle) { return reinterpret_cast<uintptr_t>(handle); }

    // The document a session's traffic belongs to: its model file path, else the linked document.
    std::string documentOf(const Session& session) const;

    InstallFolder& installFolder() { return installFolder_; }
    RendererLink& link() { return link_; }
    StreamClient& stream() { return stream_; }

private:
    Library();

    std::atomic<int> syncMode_{1};
    const std::string token_;
    InstallFolder installFolder_;
    RendererLink link_;
    StreamClient stream_;

    mutable std::mutex mutex_;
    // guarded by mutex_
    std::string dccPluginInfo_;
    std::map<uint64_t, std::shared_ptr<Session>> sessions_;
    uint64_t nextSession_ = 1;
};

} // namespace q7plugin
