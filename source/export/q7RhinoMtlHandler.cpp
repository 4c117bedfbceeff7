/*
 * Converts render materials for one export through a private Conversion subclass of the
 * continuous-sync converter. registerMaterial builds a fresh record once per material instance id,
 * sends it and stores it; getRdkMtlId then gives that record's key. Conversion's texture overrides
 * call the handler's virtual texture builders, so a subclass can change texture paths. The
 * handler's own versions come back through textureRecord and fileTextureRecord to the converter's
 * base steps, which need the material being converted and so work only inside convert.
 */
#include "q7RhinoMtlHandler.h"

#include <stdexcept>

#include "common/q7TextConversion.h"
#include "export/q7RhinoExporterSub.h"
#include "logging/q7Logging.h"
#include "sync/q7MaterialSender.h"
#include "sync/q7RhMaterialConverter.h"

namespace {

const std::wstring& noMaterialKey()
{
    // A function-local static, so views of it returned by getRdkMtlId stay valid for the rest of
    // the program.
    static const std::wstring key = L"_0000";
    return key;
}

} // namespace

class Q7RhinoMtlHandler::Conversion : public Q7RhMaterialConverter {
public:
    Conversion(const CRhinoDoc& document, Q7RhinoMtlHandler& owner) : Q7RhMaterialConverter(document), handler(owner) {}

    void convert(const CRhRdkMaterial& material, MaterialRecord& record)
    {
        // converting is cleared on return and on exception alike. A texture call outside convert
        // then throws logic_error rather than using a stale material.
        converting = &material;
        try {
            buildMaterialRecord(material, record);
        } catch (...) {
            converting = nullptr;
            throw;
        }
        converting = nullptr;
    }

    // The texture steps shared with continuous sync; only inside convert.
    void textureRecord(const CRhRdkTexture& texture, TextureRecord& record) const
    {
        // The qualified call reaches the base step directly, so it does not loop back through the
        // handler.
        Q7RhMaterialConverter::buildTextureRecord(material(), texture, record);
    }
    void fileTextureRecord(const ON_Texture& texture, TextureRecord& record) const
    {
        Q7RhMaterialConverter::buildFileTextureRecord(material(), texture, record);
    }

protected:
    void buildTextureRecord(const CRhRdkMaterial&, const CRhRdkTexture& texture, TextureRecord& record) const override
    {
        // These overrides are what the base conversion calls, routing its texture work through the
        // handler's virtuals.
        handler.buildTextureRecord(texture, record);
    }
    void buildFileTextureRecord(const CRhRdkMaterial&, const ON_Texture& texture, TextureRecord& record) const override
    {
        handler.buildFileTextureRecord(texture, record);
    }

private:
    const CRhRdkMaterial& material() const
    {
        if (!converting)
            throw std::logic_error("Q7RhinoMtlHandler: a texture record is built outside a material conversion");
        return *converting;
    }

    Q7RhinoMtlHandler& handler;
    const CRhRdkMaterial* converting = nullptr;
};

Q7RhinoMtlHandler::Q7RhinoMtlHandler(Q7RhinoExporterTf::Q7RhinoExporterSub* owner)
    : Q7RhinoExportHandler(owner), conversion(std::make_unique<Conversion>(*owner->doc, *this))
{
}

// Defaulted here, where Conversion is a complete type, as the unique_ptr destructor requires.
Q7RhinoMtlHandler::~Q7RhinoMtlHandler() = default;

void Q7RhinoMtlHandler::buildMaterialRecord(const CRhRdkMaterial& material, MaterialRecord& record)
{
    conversion->convert(material, record);
}

void Q7RhinoMtlHandler::buildTextureRecord(const CRhRdkTexture& texture, TextureRecord& record)
{
    conversion->textureRecord(texture, record);
}

void Q7RhinoMtlHandler::buildFileTextureRecord(const ON_Texture& texture, TextureRecord& record)
{
    conversion->fileTextureRecord(texture, record);
}

void Q7RhinoMtlHandler::registerMaterial(const CRhRdkMaterial& material)
{
    const ON_UUID id = material.InstanceId();
    // A material is converted at most once per handler, keyed by its instance id.
    if (registeredMaterials.count(id))
        return;
    std::unique_ptr<MaterialRecord> record = makeMaterialRecord();
    buildMaterialRecord(material, *record);
    // If building or sending throws, the id is not registered, and a later call tries again.
    sendMaterial(exporter->session, *record);
    materialRecords[id] = std::move(record);
    registeredMaterials.insert(id);
}

std::wstring_view Q7RhinoMtlHandler::getRdkMtlId(const CRhRdkMaterial* material)
{
    if (!material)
        return noMaterialKey();
    // A material never registered logs a warning and falls back to the no-material key.
    const auto found = materialRecords.find(material->InstanceId());
    if (found != materialRecords.end())
        return found->second->key;
    const ON_wString name = material->InstanceName();
    Q7_LOG_WARN("Missing Material: {}", utf8FromWide(std::wstring(static_cast<const wchar_t*>(name), name.Length())));
    return noMaterialKey();
}
