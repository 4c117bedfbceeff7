// The link to the renderer: one control connection per process, made by StartLinkQ7Render, over
// which documents are linked and every request and reply travels (docs/renderer.md).
// Thread-safe: one exchange at a time. Each call's waits together end within
// environment::replyTimeout(), StartLinkQ7Render's whole start included. Every answer is checked
// before it is used: a malformed one is logged, closes the link and counts as no answer.
#pragma once

#include "InstallFolder.h"
#include "q7wire/Socket.h"

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace q7plugin {

class RendererLink {
public:
    // The version reported while no renderer has answered.
    static constexpr const char* kExpectedRendererVersion = "2.7.0.15";
    // Renderers older than this cannot be linked (result 3).
    static constexpr const char* kOldestLinkableVersion = "2.0.0.0";

    RendererLink(InstallFolder& installFolder, std::string token);

    // StartLinkQ7Render: finds, starts or reuses the renderer and links `document`. A result code.
    int start(const std::string& document);
    // A request and its reply; no value when there is no link or the exchange failed (the link is
    // then closed and the failure logged).
    std::optional<nlohmann::json> request(nlohmann::json request);
    bool connected() const;
    // What the linked renderer reports now (its version can change under an open link); the version
    // it last reported when it does not answer, kExpectedRendererVersion when none ever did.
    std::string rendererVersion();
    std::string linkedDocument() const;

private:
    using Deadline = std::chrono::steady_clock::time_point;
    int connect(Deadline deadline);
    std::optional<nlohmann::json> exchange(nlohmann::json request, Deadline deadline);

    InstallFolder& installFolder_;
    const std::string token_;
    mutable std::mutex mutex_;
    // guarded by mutex_
    q7wire::Socket socket_;
    std::string version_;
    std::string document_;
    uint64_t nextRequest_ = 1;
};

// The result code of a renderer's reply or greeting answer: a whole number from -1 to 10. No value
// for anything else, which makes the answer malformed.
std::optional<int> replyCode(const nlohmann::json& reply);

// True when dotted version `text` is at least `floor` (four parts; unparsable text is too old).
bool versionAtLeast(const std::string& text, const std::string& floor);

} // namespace q7plugin
