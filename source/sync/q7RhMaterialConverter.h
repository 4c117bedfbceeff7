// Converts a render material of the document into a MaterialRecord: the material key, the
// document's default material, the physically based, basic and plain kinds, and one texture
// record per texture slot the renderer knows. Continuous sync and the packaged export both
// convert through this class; each supplies how a texture becomes a record (the two hooks), the
// export to collect the image files, continuous sync to count the texture placements used.
//
// Thread safety: a converter only reads the document and keeps no state, so one converter may
// convert on several threads at once as long as its hooks do not share state either.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RhRdkMaterial.h"
#include "RhRdkTexture.h"
#include "opennurbs.h"
#include "sync/q7MaterialRecord.h"
#include "sync/q7Stats.h"

class CRhinoDoc;

// The placement a texture transform stands for: repeat along u and v, rotation in degrees and
// offset. Empty for a transform that has none (a zero or non-finite repeat, non-finite entries).
struct TextureMappingParts {
    ON_2dPoint repeat;
    double angle = 0.0;
    ON_2dPoint offset;
};
std::optional<TextureMappingParts> decomposeMapping(const ON_Xform& mapping);

// "#RRGGBB" with upper-case digits; components are rounded from 0..1 to 0..255 and capped at FF,
// components below 0 are written as 00.
std::wstring colorText(const ON_4fColor& color);

// The texture slots a material is asked for, in this order.
const std::vector<CRhRdkMaterial::ChildSlotUsage>& materialTextureUsages();
// A new texture record for the slot a usage feeds; none for a usage the renderer has no slot for.
std::unique_ptr<TextureRecord> textureRecordForUsage(CRhRdkMaterial::ChildSlotUsage usage);
// What the slot's channel amount (a percentage) does to the material.
void applyChannelAmount(CRhRdkMaterial::ChildSlotUsage usage, const CRhRdkContent::TextureChannelInfo& channel,
                        MaterialRecord& material);

// The statistics value of a host texture-mapping type; none for a type outside 1..9 (1..8 for
// Rhino 6, whose host has no object-coordinate mapping).
std::optional<Q7::Stats::TextureMapping> mappingTypeStat(ON_TextureMapping::TYPE type);

// The image file a texture path names, looked for where users keep textures: the path itself,
// the render development kit's file search, then a folder "<document stem>_..." beside the
// document and the document's folder. A file found nowhere keeps its path.
std::wstring findTextureFile(const ON_wString& path, const CRhinoDoc& doc);
// The folders beside a saved document that may hold its textures, in search order; empty for an
// unsaved document.
std::vector<std::filesystem::path> textureSearchFolders(const CRhinoDoc& doc);
// Whether a folder name is the document's stem followed by "_" and anything.
bool isStemFolderName(const std::wstring& folderName, const std::wstring& stem);

class Q7RhMaterialConverter {
public:
    explicit Q7RhMaterialConverter(const CRhinoDoc& document) : doc(document) {}
    virtual ~Q7RhMaterialConverter() = default;

    // Fills a record fresh from makeMaterialRecord. Throws only what the hooks throw.
    void buildMaterialRecord(const CRhRdkMaterial& material, MaterialRecord& record) const;

    const CRhinoDoc& document() const { return doc; }

protected:
    // Whether the material stands for the document's default material: it is then sent under the
    // name "DefaultMaterial" with no settings or textures of its own.
    virtual bool isDocumentDefault(const CRhRdkMaterial& material) const;
    // Path and placement of a render texture in a slot of the material.
    virtual void buildTextureRecord(const CRhRdkMaterial& material, const CRhRdkTexture& texture,
                                    TextureRecord& record) const;
    // Path and placement of a texture of the material's host description (a slot without a
    // render texture).
    virtual void buildFileTextureRecord(const CRhRdkMaterial& material, const ON_Texture& texture,
                                        TextureRecord& record) const;

    // Sets the record's placement from a texture transform. always: write repeat, angle and
    // offset even when they are neutral (localUv tells whether they are not); otherwise write
    // them only when they are not. A transform without a placement leaves the record as it was
    // and logs a warning naming the material.
    void applyTextureMapping(const CRhRdkMaterial& material, const ON_Xform& mapping, TextureRecord& record,
                             bool always) const;

private:
    void setIdentity(const CRhRdkMaterial& material, MaterialRecord& record) const;
    // Rhino 7 and later: the Rhino 6 build has no physically based materials and never calls it.
    void setPhysicallyBased(const ON_PhysicallyBasedMaterial& pbr, MaterialRecord& record) const;
    void setBasic(const CRhRdkMaterial& material, const ON_Material& om, MaterialRecord& record) const;
    void setPlain(const CRhRdkMaterial& material, const ON_Material& om, MaterialRecord& record) const;
    void addTextures(const CRhRdkMaterial& material, const ON_Material& om, MaterialRecord& record) const;

    const CRhinoDoc& doc;
};
