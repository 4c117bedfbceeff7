// The steps of building a document from a parsed scene file. Every problem is a SceneError
// naming the value it is about.
#pragma once

#include <filesystem>
#include <vector>

#include "SceneJson.h"
#include "rhinoHost/DocumentEditor.h"

class SceneBuild {
public:
    SceneBuild(const JsonNode& root, rhinohost::DocumentEditor& editor, std::filesystem::path folder);

    // Tables first, as objects name them by index; deletions last, as a deleted layer or
    // definition must have nothing left that uses it.
    void run();
    // Fragment files: objects and lights for a document that holds its tables already.
    std::vector<rhinohost::NewObject> fragmentObjects() const;
    void addFragment();

private:
    void units();
    void materials();
    // The render contents (docs/rdk.md), after the material table they refer to.
    void renderContent();
    void layers();
    void mappings();
    void groups();
    void definitions();
    void objects();
    void lights();
    void views();
    void documentSettings();
    void deletions();

    // SceneObjectReader.cpp
    rhinohost::NewObject object(const JsonNode& node) const;
    ON_3dmObjectAttributes attributes(const JsonNode& node) const;
    ON_Mesh mesh(const JsonNode& node) const;
    // {"file": NAME}: the mesh of a mesh file in the scene's folder.
    ON_Mesh meshFromFile(const JsonNode& node) const;
    ON_Viewport viewport(const JsonNode& node) const;
    void objectSetup(const JsonNode& node, CRhinoObject& object) const;

    // Runs an edit; its refusal becomes a problem of the value.
    template <typename F>
    decltype(auto) edit(const JsonNode& node, F&& f) const
    {
        try {
            return f();
        } catch (const rhinohost::EditError& e) {
            node.fail(e.what());
        }
    }

    const JsonNode& m_root;
    rhinohost::DocumentEditor& m_editor;
    CRhinoDoc& m_doc;
    std::filesystem::path m_folder;
    // Ids of the block definitions by file index, known before any is added: members and
    // references may name definitions that come later in the file.
    std::vector<ON_UUID> m_definitionIds;
    // Objects whose entry says "deleted", deleted after everything was added.
    std::vector<std::pair<JsonNode, const CRhinoObject*>> m_deletedObjects;
    // The mesh files being read, by resolved path with the name the file gave; a file that names
    // one of them again closes a cycle.
    mutable std::vector<std::pair<std::filesystem::path, std::string>> m_meshFiles;
};
