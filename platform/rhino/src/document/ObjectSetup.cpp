/*
 * Lets a host set and read back per-object state through DocumentAccess: the reference flag,
 * selection, meshing and custom render meshes. Selection is stored as a number: 0 for none, 1 for
 * whole, 2 for parts. Custom render meshes are wrapped in a RenderMeshSet whose RenderMeshInstance
 * entries keep the CustomRenderMeshInstance they were built from. That lets customRenderMeshes
 * return the same instances that setCustomRenderMeshes stored.
 */
#include "rhinoHost/ObjectSetup.h"

#include "DocumentAccess.h"

namespace rhinohost {
namespace {

// Adapts one CustomRenderMeshInstance to the SDK instance interface by returning its fields;
// setup() hands back the whole record.
class RenderMeshInstance : public RhRdk::CustomRenderMeshes::IRenderMeshes::IInstance {
public:
    explicit RenderMeshInstance(CustomRenderMeshInstance setup) : m_setup(std::move(setup)) {}
    ON_UUID ObjectId() const override { return m_setup.objectId; }
    std::shared_ptr<const ON_Mesh> Mesh() const override { return m_setup.mesh; }
    const CRhRdkMaterial* Material() const override { return m_setup.material; }
    ON_Xform InstanceTransform() const override { return m_setup.xform; }
    const CustomRenderMeshInstance& setup() const { return m_setup; }

private:
    CustomRenderMeshInstance m_setup;
};

class RenderMeshSet : public RhRdk::CustomRenderMeshes::IRenderMeshes {
public:
    // Each instance is copied into a RenderMeshInstance owned by the set.
    explicit RenderMeshSet(const std::vector<CustomRenderMeshInstance>& instances)
    {
        for (const auto& instance : instances)
            m_instances.emplace_back(instance);
    }
    int InstanceCount() const override { return static_cast<int>(m_instances.size()); }
    const IInstance* Instance(int index) const override
    {
        // Out-of-range indices return null instead of reading past the vector.
        return index >= 0 && index < InstanceCount() ? &m_instances[static_cast<size_t>(index)] : nullptr;
    }

private:
    std::vector<RenderMeshInstance> m_instances;
};

} // namespace

void setReference(CRhinoObject& object, bool reference) { DocumentAccess::setReference(object, reference); }

void setSelection(CRhinoObject& object, Selection selection)
{
    // Stored as 1 for whole, 2 for parts and 0 for none; selection() below decodes the same
    // numbers.
    DocumentAccess::selection(object).store(selection == Selection::whole ? 1 : selection == Selection::parts ? 2 : 0);
}

Selection selection(const CRhinoObject& object)
{
    // Any stored value other than 1 or 2 reads back as none.
    switch (DocumentAccess::selection(object)) {
    case 1: return Selection::whole;
    case 2: return Selection::parts;
    default: return Selection::none;
    }
}

void setMeshing(CRhinoObject& object, const MeshingSetup& setup)
{
    // A null surface mesh or an empty pieces list leaves the stored value unchanged. meshable,
    // creatable and present are overwritten on every call.
    if (setup.surface)
        DocumentAccess::surfaceMesh(object) = setup.surface;
    if (!setup.pieces.empty())
        DocumentAccess::surfacePieces(object) = setup.pieces;
    DocumentAccess::meshableTypes(object) = setup.meshable;
    DocumentAccess::creatableTypes(object) = setup.creatable;
    DocumentAccess::setPresentMeshTypes(object, setup.present);
}

MeshingSetup meshing(const CRhinoObject& object)
{
    MeshingSetup setup;
    setup.surface = DocumentAccess::surfaceMesh(object);
    setup.pieces = DocumentAccess::surfacePieces(object);
    setup.meshable = DocumentAccess::meshableTypes(object);
    setup.creatable = DocumentAccess::creatableTypes(object);
    setup.present = DocumentAccess::presentMeshTypes(object);
    return setup;
}

void setCustomRenderMeshes(CRhinoObject& object, const CustomRenderMeshSetup& setup)
{
    std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> meshes;
    // With no provider, or a provider marked to yield nothing, a null mesh set is stored.
    // customRenderMeshes tells these two cases apart by the provider flag.
    if (setup.provider && !setup.nullResult)
        meshes = std::make_shared<RenderMeshSet>(setup.instances);
    DocumentAccess::setCustomRenderMeshes(object, setup.provider, std::move(meshes));
}

CustomRenderMeshSetup customRenderMeshes(const CRhinoObject& object)
{
    CustomRenderMeshSetup setup;
    setup.provider = DocumentAccess::hasCustomRenderMeshes(object);
    const auto meshes = DocumentAccess::customRenderMeshes(object);
    // nullResult is true only when there is a provider but no meshes; without a provider it is
    // false.
    setup.nullResult = setup.provider && !meshes;
    if (meshes) {
        for (int i = 0; i < meshes->InstanceCount(); ++i)
            setup.instances.push_back(static_cast<const RenderMeshInstance*>(meshes->Instance(i))->setup());
    }
    return setup;
}

} // namespace rhinohost
