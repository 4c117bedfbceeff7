// Project metadata per document ("dccPluginInfo" and the other scene metadata), kept in
// <data dir>/projects.json so it outlives the renderer process. Not thread-safe: SceneStore
// guards it.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace v7ireduz {

class ProjectMetadataStore {
public:
    // A missing file is an empty store; an unreadable one is logged and set aside, never lost.
    explicit ProjectMetadataStore(std::filesystem::path dataDir);

    // None for a document without metadata, and for one whose stored metadata nests deeper than
    // kMaxStoredNesting (from an older renderer; logged, and kept in the file).
    std::optional<nlohmann::ordered_json> get(const std::string& document) const;
    // Replaces the document's metadata and writes the file; a failed write is logged.
    void set(const std::string& document, nlohmann::ordered_json metadata);

private:
    std::filesystem::path file_;
    nlohmann::ordered_json projects_ = nlohmann::ordered_json::object();
};

} // namespace v7ireduz
