// What both whole-program benchmarks do with rhinohost: a renderer watched from this process,
// rhinohost with the plug-in on a document, `Q7TidelinkStart` until the renderer holds the
// document's triangles, and `Q7TidelinkStop` at the end. Every wait is bounded; a step that fails
// throws BenchFailure with what the host printed.
#pragma once

#include "BenchSystem.h"
#include "HostProcess.h"
#include "RendererWatch.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

class BenchWorkspace;

class BenchFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LinkedHost {
public:
    // Starts a renderer (linked through the workspace's "watch.3dm") and rhinohost on the
    // document, and waits until the document is open and the host idle.
    LinkedHost(const BenchWorkspace& workspace, const std::filesystem::path& document);
    // Stops continuous sync when it still runs, then the host leaves and the renderer ends.
    ~LinkedHost();
    LinkedHost(const LinkedHost&) = delete;
    LinkedHost& operator=(const LinkedHost&) = delete;

    // Q7TidelinkStart: the moment the renderer first held `triangles` triangles of the document;
    // returns once the host has finished the command too.
    std::chrono::steady_clock::time_point startSync(uint64_t triangles);
    // Q7TidelinkStop, waited for.
    void stopSync();

    HostProcess& host() { return host_; }
    const RendererWatch& renderer() const { return renderer_; }
    // The renderer's scene of the document; throws when it has none.
    RendererWatch::SceneTotals scene() const;
    // The document's file name, as the renderer's scenes are looked up.
    const std::string& sceneName() const { return name_; }

private:
    // Declared first: the renderer outlives the host that sends to it.
    RendererWatch renderer_;
    HostProcess host_;
    std::string name_;
    bool syncing_ = false;
};
