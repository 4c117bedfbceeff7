// Reads the host's JSON scene files (docs/document-format.md) into documents.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "rhinoHost/DocumentEditor.h"

#include "JsonLines.h"

// "FILE:LINE: problem", for the user.
class SceneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneReader {
public:
    // Reads and parses the file; a file that cannot be read or is not JSON throws SceneFileError.
    explicit SceneReader(std::filesystem::path file);

    // Builds the scene into a new, empty document through the editor: tables, objects, views.
    // Throws SceneFileError at the first problem; the document is then incomplete (trialBuild()
    // first when that matters). User-interface thread only.
    void build(rhinohost::DocumentEditor& editor) const;
    // Builds the scene into a throw-away document with the notifications off, so that a file's
    // problems are found (thrown as build() throws them) before any document or watcher sees it.
    void trialBuild() const;

    // A fragment file, {"objects": [...], "lights": [...]}, with entries as in scene files whose
    // indices name the tables of the editor's document. objects() makes the objects without
    // adding them; addFragment() adds the objects, then the lights.
    std::vector<rhinohost::NewObject> objects(rhinohost::DocumentEditor& editor) const;
    void addFragment(rhinohost::DocumentEditor& editor) const;

    const std::filesystem::path& file() const { return m_file; }

private:
    template <typename F>
    decltype(auto) located(F&& f) const;

    std::filesystem::path m_file;
    nlohmann::json m_json;
    JsonLines m_lines{""};
};
