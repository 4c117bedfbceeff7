// The scene's materials as render materials with their textures, each linked to a
// material-table material: physically based when the file describes one (metallic, roughness or
// a base colour), basic otherwise.
#pragma once

#include "EmbeddedTextures.h"
#include "ImportContext.h"
#include "RhRdkMaterial.h"

namespace rhinoimport {

class MaterialImporter {
public:
    explicit MaterialImporter(ImportContext& context);
    // Fills context.materialIndices.
    void importAll();

private:
    int importMaterial(const aiMaterial& material, unsigned int index);
    void addTextures(const aiMaterial& source, CRhRdkMaterial& target, bool physicallyBased);
    // The file a texture reference names: an embedded texture written out, or a file relative
    // to the model; none when there is nothing to point at.
    std::optional<std::filesystem::path> textureFile(const aiString& reference);

    ImportContext& m_context;
    EmbeddedTextures m_embedded;
};

} // namespace rhinoimport
