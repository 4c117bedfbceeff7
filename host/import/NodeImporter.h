// The scene's node tree as layers, and its meshes as objects: a mesh that one node places
// becomes a mesh object in world coordinates; a mesh that several nodes place becomes a block
// definition with one block reference per node.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "ImportContext.h"

namespace rhinoimport {

class NodeImporter {
public:
    explicit NodeImporter(ImportContext& context);
    // Fills context.nodeLayers and context.modelBox.
    void importAll();

private:
    void countUses(const aiNode* node, int depth);
    void importNode(const aiNode* node, int parentLayer, int depth);
    int addLayer(const aiNode* node, int parentLayer);
    void placeMesh(const aiNode* node, unsigned int meshIndex, int layer, const ON_Xform& xform);
    // The definition made for a shared mesh (made on first use); nil when the mesh has no faces.
    ON_UUID definitionFor(unsigned int meshIndex);
    ON_3dmObjectAttributes attributesFor(const aiNode* node, int layer, unsigned int meshIndex) const;
    bool holdsContent(const aiNode* node, int depth);

    ImportContext& m_context;
    std::vector<int> m_meshUses;
    std::vector<std::shared_ptr<const ON_Mesh>> m_meshes;
    std::map<unsigned int, ON_UUID> m_definitions;
    std::set<std::wstring> m_definitionNames;
    std::map<const aiNode*, bool> m_content;
    std::set<std::wstring> m_contentNames;
};

// Deeper trees are cut off there (recursive or absurd files).
constexpr int kMaxNodeDepth = 256;

} // namespace rhinoimport
