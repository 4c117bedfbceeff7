/*
 * Shares the host queries both scene walkers make: which attributes decide an object's material,
 * how its meshes are found or made, whether a custom render mesh provider replaces them, which
 * definition members are walked, and which material an object, a mesh piece or an enclosing
 * instance gives. The custom mesh functions take one of two paths chosen at build time, the
 * object's own query on Rhino 8 and the custom render mesh manager before it, and both hand the
 * walker the same visit arguments.
 */
#include "sceneWalking.h"

#include "rhinoSdkApp.h"
#include "rhinoSdkDisplayAttrsMgr.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkLayer.h"
#include "rhinoSdkObject.h"
#if Q7_RHINO_VERSION < 8
#include "RhRdkCustomRenderMeshManager.h"
#include "customRenderMeshes.h"
#endif

namespace sceneWalking {

const ON_3dmObjectAttributes& effectiveAttributes(const CRhinoDoc* doc, const CRhinoObject& object,
                                                  ON_3dmObjectAttributes& storage)
{
    // A null doc falls back to the object's own document, which may also be null.
    if (!doc)
        doc = object.Document();
    // Both the object and its layer must be references; otherwise the object's own attributes are
    // returned by reference and storage is left untouched.
    if (doc && object.IsReference() && object.ObjectLayer().IsReference()) {
        doc->GetDefaultObjectAttributes(storage);
        return storage;
    }
    return object.Attributes();
}

void obtainMeshes(const CRhinoObject& object, ON::mesh_type meshType, ON_SimpleArray<const ON_Mesh*>& meshes)
{
    object.GetMeshes(meshType, meshes);
    // Existing meshes of the requested type win; nothing is created then.
    if (meshes.Count() > 0)
        return;
    for (ON::mesh_type type : {ON::render_mesh, ON::analysis_mesh, ON::preview_mesh}) {
        // Every fallback type is made from the object's render mesh parameters.
        const ON_MeshParameters& parameters = object.GetRenderMeshParameters();
        object.CreateMeshes(type, parameters, false);
        object.GetMeshes(type, meshes);
        if (meshes.Count() > 0)
            return;
    }
}

bool hasCustomRenderMeshes(const CRhinoDoc* doc, const CRhinoObject& object, ON::mesh_type meshType)
{
#if Q7_RHINO_VERSION >= 8
    (void)doc;
    return object.HasCustomRenderMeshes(meshType, nullptr, 0, nullptr, nullptr);
#else
    // The manager knows render meshes only; the walkers ask for nothing else.
    (void)meshType;
    return customRenderMeshes::has(doc, object);
#endif
}

bool visitCustomRenderMeshes(const CRhinoDoc* doc, const CRhinoObject& object, ON::mesh_type meshType,
                             const ON_SimpleArray<const CRhinoInstanceObject*>& instances,
                             const std::deque<ON_Xform>& transforms, const CustomRenderMeshVisit& visit)
{
    // The Rendered display mode's attributes are what both builds pass to the providers.
    const CDisplayPipelineAttributes* attributes =
        CRhinoDisplayAttrsMgr::FindDisplayAttrs(ON_StandardDisplayModeId::Rendered);
#if Q7_RHINO_VERSION >= 8
    if (!object.HasCustomRenderMeshes(meshType, nullptr, 0, nullptr, nullptr))
        return false;
    const CRhRdkObjectAncestry ancestry(instances);
    const auto meshes = object.RenderMeshes(meshType, nullptr, ancestry, 0, nullptr, attributes, nullptr);
    // No list, or an empty one, counts as no provider, so the walker falls back to the object's
    // own meshes.
    if (!meshes || meshes->IsEmpty())
        return false;
    // The enclosing placement is multiplied once and reused for every mesh.
    const ON_Xform outer = product(transforms);
    auto it = meshes->Iterator();
    while (const auto* instance = it.Next()) {
        // With a null doc no owner is found, so every mesh is skipped.
        const CRhinoObject* owner = doc ? doc->LookupObject(instance->ObjectId()) : nullptr;
        if (!owner)
            continue;
        std::shared_ptr<const ON_Mesh> mesh = instance->Mesh();
        if (!mesh)
            continue;
        // The mesh's own placement is applied first, then the enclosing instances: world = outer *
        // instance.
        visit(*owner, std::move(mesh), instance->Material(), outer * instance->InstanceTransform());
    }
#else
    // The manager knows render meshes only and answers for a viewport, not for the enclosing
    // instances. It fills a set of the object's meshes; each mesh handed on shares the set.
    (void)meshType;
    (void)instances;
    const std::shared_ptr<const IRhRdkCustomRenderMeshes> meshes = customRenderMeshes::of(doc, object, attributes);
    if (!meshes)
        return false;
    const ON_Xform outer = product(transforms);
    for (int i = 0; i < meshes->Count(); ++i) {
        const CRhinoObject* owner = meshes->Owner(i);
        const ON_Mesh* mesh = meshes->Mesh(i);
        if (!owner || !mesh)
            continue;
        const CRhRdkMaterial* given = meshes->Material(i);
        // The aliasing shared_ptr shares ownership of the whole set while pointing at one mesh, so
        // the set lives as long as any mesh handed on.
        visit(*owner, std::shared_ptr<const ON_Mesh>(meshes, mesh), given ? given : objectMaterial(*owner),
              outer * meshes->InstanceTransform(i));
    }
#endif
    // True even when every entry was skipped: a provider exists, so the object's own meshes are
    // not used.
    return true;
}

bool passesMemberFilter(const CRhinoObject& member)
{
    const CRhinoLayer& layer = member.ObjectLayer();
#if Q7_RHINO_VERSION >= 8
    const bool layerVisible = layer.IsVisible() && layer.ModelIsVisible();
#else
    const bool layerVisible = layer.IsVisible();
#endif
    // Objects in no space are left out even when visible.
    return layerVisible && member.IsVisible() && member.Attributes().m_space != ON::no_space;
}

ON_Xform product(const std::deque<ON_Xform>& transforms)
{
    ON_Xform result = ON_Xform::IdentityTransformation;
    for (const ON_Xform& xform : transforms)
        result = result * xform;
    return result;
}

const CRhRdkMaterial* pieceMaterial(const CRhinoObject& object, const ON_SimpleArray<ON_COMPONENT_INDEX>& components,
                                    int piece, const CRhRdkMaterial* own)
{
    // The first component whose index matches piece decides; later matches are not looked at.
    for (int c = 0; c < components.Count(); ++c) {
        if (components[c].m_index != piece)
            continue;
        if (const CRhRdkMaterial* component = object.ObjectRdkMaterial(components[c], RhinoDefaultRendererId()))
            return component;
        return own;
    }
    return own;
}

const CRhRdkMaterial* objectMaterial(const CRhinoObject& object)
{
    // A default component index asks for the whole object's material.
    return object.ObjectRdkMaterial(ON_COMPONENT_INDEX(), RhinoDefaultRendererId());
}

const CRhRdkMaterial* parentMaterial(const CRhinoDoc& doc, const CRhinoObject& instance,
                                     const ON_3dmObjectAttributes& attributes)
{
    if (attributes.MaterialSource() == ON::material_from_object)
        return objectMaterial(instance);
    // Otherwise the material comes from the layer the attributes name, by its index in the
    // document's layer table.
    return doc.m_layer_table[attributes.m_layer_index].LayerRdkMaterial();
}

} // namespace sceneWalking
