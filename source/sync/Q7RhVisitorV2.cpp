/*
 * Walks objects, block instances and definitions, keeping two stacks while it descends: ancestry
 * for the instances and definitions entered, transforms for the instance transforms. Scope guards
 * pop both, so an exception in a nested visit leaves them balanced. Each reached object goes first
 * to custom render-mesh providers and, if none answers, to its own render meshes. Every mesh
 * passes through resolveMaterial and then meshCallback.
 */
#include "Q7RhVisitorV2.h"

#include "common/ScopeGuard.h"
#include "exporterSimple/Q7RhinoMtlHelperTidelink.h"
#include "logging/q7LogFormatters.h"
#include "logging/q7Logging.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkInstanceDefinition.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkObject.h"
#include "sceneWalking.h"

Q7RhVisitorV2::Q7RhVisitorV2(int type, CRhinoDoc* document)
    : mtlHelper(std::make_shared<Q7RhinoMtlHelperTidelink>(document)), meshType(type), doc(document)
{
}

Q7RhVisitorV2::~Q7RhVisitorV2() = default;

void Q7RhVisitorV2::visitInstance(const CRhinoInstanceObject* instance)
{
    const ON_Xform xform = instance->InstanceXform();
    const CRhinoInstanceDefinition* definition = instance->InstanceDefinition();
    if (!definition)
        return;
    // The check comes before anything is pushed, so a skipped level leaves the stacks untouched;
    // it also bounds recursion through definitions that contain themselves.
    if (nesting >= sceneWalking::kMaxBlockDepth) {
        Q7_LOG_WARN("block definition \"{}\" is nested deeper than {} levels; its geometry there is left out",
                    definition->Name(), sceneWalking::kMaxBlockDepth);
        return;
    }
    ++nesting;
    // Each block level adds two ancestry entries (the instance here, its definition in
    // visitInstanceDefinition) but only one transform.
    ancestry.emplace_back(std::in_place_index<0>, instance);
    transforms.push_back(xform);
    ScopeGuard leave{[this] {
        transforms.pop_back();
        ancestry.pop_back();
        --nesting;
    }};
    visitInstanceDefinition(definition);
}

void Q7RhVisitorV2::visitInstanceDefinition(const CRhinoInstanceDefinition* definition)
{
    ancestry.emplace_back(std::in_place_index<1>, definition);
    ScopeGuard leave{[this] { ancestry.pop_back(); }};
    const int count = definition->ObjectCount();
    for (int i = 0; i < count; ++i) {
        const CRhinoObject* member = definition->Object(i);
        if (!member || !sceneWalking::passesMemberFilter(*member))
            continue;
        const CRhinoInstanceObject* nested = CRhinoInstanceObject::Cast(member);
        // A nested instance with custom render meshes goes to visitObject whole, so its provider
        // meshes it instead of the walker descending into its definition.
        if (nested && !sceneWalking::hasCustomRenderMeshes(doc, *member, static_cast<ON::mesh_type>(meshType)))
            visitInstance(nested);
        else
            visitObject(member);
    }
}

void Q7RhVisitorV2::visitObject(const CRhinoObject* object)
{
    // Custom render-mesh providers know block instances only, outermost first.
    ON_SimpleArray<const CRhinoInstanceObject*> instances;
    for (const AncestryItem& item : ancestry) {
        if (item.index() == 0)
            instances.Append(std::get<0>(item));
    }
    // The wrapper shares the mesh, so it stays valid while the entry waits to be sent.
    const bool custom = sceneWalking::visitCustomRenderMeshes(
        doc, *object, static_cast<ON::mesh_type>(meshType), instances, transforms,
        [this](const CRhinoObject& owner, std::shared_ptr<const ON_Mesh> mesh, const CRhRdkMaterial* given,
               const ON_Xform& world) {
            const CRhRdkMaterial* material = resolveMaterial(owner, given);
            // The provider's world transform is passed on as given; transforms already went to the
            // provider call above.
            meshCallback(owner, ON_MeshWrapper(std::move(mesh)), MaterialIdentifier::of(material), world);
        });
    if (!custom)
        visitMesh(object);
}

void Q7RhVisitorV2::getMeshes(const CRhinoObject* object)
{
    ON_SimpleArray<const ON_Mesh*> meshes;
    obtainMeshes(*object, meshes);
}

void Q7RhVisitorV2::visitMesh(const CRhinoObject* object)
{
    ON_SimpleArray<const ON_Mesh*> meshes;
    obtainMeshes(*object, meshes);
    if (meshes.Count() == 0)
        return;
    const CRhRdkMaterial* own = sceneWalking::objectMaterial(*object);
    ON_SimpleArray<ON_COMPONENT_INDEX> components;
    const bool subobjectMaterials = object->HasSubobjectMaterials();
    if (subobjectMaterials)
        object->GetSubobjectMaterialComponents(components);
    // One transform for all pieces: the product of every enclosing instance transform, including
    // any a caller pushed first.
    const ON_Xform world = sceneWalking::product(transforms);
    for (int i = 0; i < meshes.Count(); ++i) {
        // With sub-object materials, mesh index i picks its own piece material, falling back to
        // the object's; resolveMaterial may still replace either.
        const CRhRdkMaterial* material =
            resolveMaterial(*object, subobjectMaterials ? sceneWalking::pieceMaterial(*object, components, i, own) : own);
        meshCallback(*object, ON_MeshWrapper(meshes[i]), MaterialIdentifier::of(material), world);
    }
}

const ON_3dmObjectAttributes& Q7RhVisitorV2::effectiveAttributes(const CRhinoObject& object,
                                                                 ON_3dmObjectAttributes& storage) const
{
    return sceneWalking::effectiveAttributes(doc, object, storage);
}

void Q7RhVisitorV2::obtainMeshes(const CRhinoObject& object, ON_SimpleArray<const ON_Mesh*>& meshes) const
{
    sceneWalking::obtainMeshes(object, static_cast<ON::mesh_type>(meshType), meshes);
}

const CRhRdkMaterial* Q7RhVisitorV2::resolveMaterial(const CRhinoObject& object, const CRhRdkMaterial* material)
{
    ON_3dmObjectAttributes storage;
    const ON_3dmObjectAttributes& attributes = effectiveAttributes(object, storage);
    // Inheritance applies only to from-parent objects without sub-object materials and inside at
    // least one ancestry entry; otherwise the given material or the default is used.
    if (attributes.MaterialSource() == ON::material_from_parent && !object.HasSubobjectMaterials() &&
        !ancestry.empty()) {
        // Walks from the innermost entry outward. Example: member M (from parent) in instance I2
        // (from parent) in I1 (not from parent): I2 is skipped, I1's parent material is returned,
        // and dependsOnInstance is set because I1 is outermost.
        for (auto it = ancestry.rbegin(); it != ancestry.rend(); ++it) {
            const bool outermost = std::next(it) == ancestry.rend();
            if (outermost)
                dependsOnInstance = true;
            if (it->index() == 1) {
                // A walk that starts at a definition leaves the member to the node placing it.
                if (outermost)
                    return nullptr;
                continue;
            }
            const CRhinoInstanceObject* parent = std::get<0>(*it);
            ON_3dmObjectAttributes parentStorage;
            const ON_3dmObjectAttributes& parentAttributes = effectiveAttributes(*parent, parentStorage);
            if (parentAttributes.MaterialSource() == ON::material_from_parent)
                continue;
            const CRhinoDoc* document = doc ? doc : parent->Document();
            const CRhRdkMaterial* inherited =
                document ? sceneWalking::parentMaterial(*document, *parent, parentAttributes) : nullptr;
            if (inherited)
                return inherited;
            // The first ancestor that is not from parent ends the search even when it yields no
            // material; outer ancestors are not asked.
            break;
        }
    }
    if (material)
        return material;
    // Null when there is no helper or no default; MaterialIdentifier::of then gives kind 3.
    return mtlHelper ? mtlHelper->getDefaultMaterial() : nullptr;
}
