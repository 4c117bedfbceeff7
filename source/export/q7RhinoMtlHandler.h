// The material handler of one exported model: converts each render material once into a
// MaterialRecord by the rules of continuous sync, sends it into the model's session and names it
// for the mesh calls. Used by the model's thread only; it takes no lock.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "RhRdkTexture.h"
#include "export/q7RhinoExportHandler.h"
#include "sync/q7MaterialRecord.h"

class Q7RhinoMtlHandler : public Q7RhinoExportHandler {
public:
    explicit Q7RhinoMtlHandler(Q7RhinoExporterTf::Q7RhinoExporterSub* exporter);
    ~Q7RhinoMtlHandler() override;

    // Converts and sends the material, once per handler.
    virtual void registerMaterial(const CRhRdkMaterial& material);
    // Fills a record fresh from makeMaterialRecord.
    virtual void buildMaterialRecord(const CRhRdkMaterial& material, MaterialRecord& record);
    // Path and UV transform of an RDK texture.
    virtual void buildTextureRecord(const CRhRdkTexture& texture, TextureRecord& record);
    // Path and UV transform of a texture of the host material description.
    virtual void buildFileTextureRecord(const ON_Texture& texture, TextureRecord& record);
    // The key of a registered material, "_0000" for none; valid while the handler lives and the
    // material is not registered again.
    virtual std::wstring_view getRdkMtlId(const CRhRdkMaterial* material);

    std::set<ON_UUID> registeredMaterials;
    std::map<ON_UUID, std::unique_ptr<MaterialRecord>> materialRecords;

private:
    // The conversion of continuous sync, with its texture steps routed through this handler.
    class Conversion;
    std::unique_ptr<Conversion> conversion;
};
