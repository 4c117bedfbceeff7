// What the stages of an import share: the scene assimp read, the document being filled, and
// what earlier stages made for later ones (material-table indices, layers, the model's box).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "opennurbs.h"
#include "rhinoHost/DocumentEditor.h"

namespace rhinoimport {

struct ImportContext {
    ImportContext(const aiScene& scene_, rhinohost::DocumentEditor& editor_, const std::filesystem::path& modelFile_)
        : scene(scene_), editor(editor_), modelFile(modelFile_)
    {
    }

    const aiScene& scene;
    rhinohost::DocumentEditor& editor;
    // The imported file; the document takes its path.
    std::filesystem::path modelFile;
    // From the file's axes into Rhino's (z up).
    ON_Xform axes = ON_Xform::IdentityTransformation;

    // Material-table index of each of the scene's materials (-1: none could be made).
    std::vector<int> materialIndices;
    // Layer index of each node visited, keyed by the node.
    std::vector<std::pair<const aiNode*, int>> nodeLayers;
    // Box of every mesh placed in the model, in world coordinates.
    ON_BoundingBox modelBox;
    // Things the import left out or changed, for the command line.
    std::vector<std::string> warnings;

    int layerOf(const aiNode* node) const
    {
        for (const auto& [n, index] : nodeLayers)
            if (n == node)
                return index;
        return -1;
    }
};

// The node's transform relative to the scene's root, in Rhino's axes.
ON_Xform globalTransform(const ImportContext& context, const aiNode* node);
ON_Xform toXform(const aiMatrix4x4& m);
// Wide text of assimp's UTF-8 text.
std::wstring wideText(const aiString& text);
// Paths as UTF-8 and wide text (the C++ library's own wide conversion fails on non-ASCII here).
std::string utf8Path(const std::filesystem::path& path);
std::wstring widePath(const std::filesystem::path& path);
std::filesystem::path pathFromUtf8(const std::string& text);
std::filesystem::path pathFromWide(const std::wstring& text);

} // namespace rhinoimport
