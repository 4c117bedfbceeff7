/*
 * Walks objects and nested block instances down to meshes, and hands each mesh to meshCallback
 * with its resolved material and world transform. visitInstance pushes the instance and its
 * transform onto ancestry and transforms before it descends, and pops them afterwards. During a
 * visit, the two stacks therefore describe the path from the top-level instance to the current
 * member. visitObject tries custom render meshes first and falls back to the object's own meshes.
 * Both paths go through resolveMaterial, which may take the material of the nearest enclosing
 * instance that does not itself inherit, and otherwise uses the given material or the helper's
 * default.
 */
#include "q7RhExporterSimple.h"

#include "common/ScopeGuard.h"
#include "logging/q7LogFormatters.h"
#include "logging/q7Logging.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkInstanceDefinition.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkObject.h"
#include "sync/sceneWalking.h"

// Every visitor gets the document-default material helper; meshType is kept as an int and cast to
// ON::mesh_type at each use.
Q7RhVisitor::Q7RhVisitor(int type, CRhinoDoc* document)
    : mtlHelper(std::make_shared<Q7RhinoMtlHelperTidelink>(document)), meshType(type), doc(document)
{
}

Q7RhVisitor::~Q7RhVisitor() = default;

void Q7RhVisitor::visitInstance(const CRhinoInstanceObject* instance)
{
    const ON_Xform xform = instance->InstanceXform();
    const CRhinoInstanceDefinition* definition = instance->InstanceDefinition();
    if (!definition)
        return;
    // nesting counts the instances on the current path: with a limit of 3, instances at the first
    // three levels are entered, and a fourth nested one is skipped with this warning.
    if (nesting >= sceneWalking::kMaxBlockDepth) {
        Q7_LOG_WARN("block definition \"{}\" is nested deeper than {} levels; its geometry there is left out",
                    definition->Name(), sceneWalking::kMaxBlockDepth);
        return;
    }
    ++nesting;
    transforms.push_back(xform);
    ancestry.push_back(instance);
    // The guard undoes all three pushes even if the descent throws, so the stacks stay balanced
    // for later siblings.
    ScopeGuard leave{[this] {
        ancestry.pop_back();
        transforms.pop_back();
        --nesting;
    }};
    visitInstanceDefinition(definition);
}

void Q7RhVisitor::visitInstanceDefinition(const CRhinoInstanceDefinition* definition)
{
    const int count = definition->ObjectCount();
    for (int i = 0; i < count; ++i) {
        const CRhinoObject* member = definition->Object(i);
        if (!member || !sceneWalking::passesMemberFilter(*member))
            continue;
        const CRhinoInstanceObject* nested = CRhinoInstanceObject::Cast(member);
        // A nested instance is descended into only when no custom render mesh provider answers for
        // it; otherwise the instance is visited as an object, so its custom meshes are used.
        if (nested && !sceneWalking::hasCustomRenderMeshes(doc, *member, static_cast<ON::mesh_type>(meshType)))
            visitInstance(nested);
        else
            visitObject(member);
    }
}

void Q7RhVisitor::visitObject(const CRhinoObject* object)
{
    // The ancestry is copied into the SDK array type that the custom-mesh walker takes.
    ON_SimpleArray<const CRhinoInstanceObject*> instances;
    for (const CRhinoInstanceObject* instance : ancestry)
        instances.Append(instance);
    // The mesh lives through the call.
    const bool custom = sceneWalking::visitCustomRenderMeshes(
        doc, *object, static_cast<ON::mesh_type>(meshType), instances, transforms,
        [this](const CRhinoObject& owner, std::shared_ptr<const ON_Mesh> mesh, const CRhRdkMaterial* given,
               const ON_Xform& world) { meshCallback(owner, *mesh, resolveMaterial(owner, given), world); });
    // Own meshes are used only when no custom render meshes were visited, so this object is not
    // sent both ways.
    if (!custom)
        visitMesh(object);
}

void Q7RhVisitor::getMeshes(const CRhinoObject* object)
{
    ON_SimpleArray<const ON_Mesh*> meshes;
    obtainMeshes(*object, meshes);
}

void Q7RhVisitor::visitMesh(const CRhinoObject* object)
{
    ON_SimpleArray<const ON_Mesh*> meshes;
    obtainMeshes(*object, meshes);
    if (meshes.Count() == 0)
        return;
    const CRhRdkMaterial* own = sceneWalking::objectMaterial(*object);
    ON_SimpleArray<ON_COMPONENT_INDEX> components;
    // With subobject materials, each mesh index gets its piece's material through pieceMaterial,
    // which is passed own as well.
    const bool subobjectMaterials = object->HasSubobjectMaterials();
    if (subobjectMaterials)
        object->GetSubobjectMaterialComponents(components);
    // All meshes of the object share one world transform: the product of the instance transforms
    // on the current path.
    const ON_Xform world = sceneWalking::product(transforms);
    for (int i = 0; i < meshes.Count(); ++i) {
        const CRhRdkMaterial* material =
            resolveMaterial(*object, subobjectMaterials ? sceneWalking::pieceMaterial(*object, components, i, own) : own);
        meshCallback(*object, *meshes[i], material, world);
    }
}

const ON_3dmObjectAttributes& Q7RhVisitor::effectiveAttributes(const CRhinoObject& object,
                                                               ON_3dmObjectAttributes& storage) const
{
    return sceneWalking::effectiveAttributes(doc, object, storage);
}

void Q7RhVisitor::obtainMeshes(const CRhinoObject& object, ON_SimpleArray<const ON_Mesh*>& meshes) const
{
    sceneWalking::obtainMeshes(object, static_cast<ON::mesh_type>(meshType), meshes);
}

const CRhRdkMaterial* Q7RhVisitor::resolveMaterial(const CRhinoObject& object, const CRhRdkMaterial* material)
{
    ON_3dmObjectAttributes storage;
    const ON_3dmObjectAttributes& attributes = effectiveAttributes(object, storage);
    // Inheritance from a block applies only when the object takes its material from its parent,
    // has no per-piece materials and sits inside at least one instance.
    if (attributes.MaterialSource() == ON::material_from_parent && !object.HasSubobjectMaterials() &&
        !ancestry.empty()) {
        // Walks from the innermost instance outward and skips ancestors that inherit too. The
        // first ancestor that does not inherit decides: its material if one resolves, else the
        // walk stops and the given material is used.
        for (auto it = ancestry.rbegin(); it != ancestry.rend(); ++it) {
            // Set only when the walk reaches the outermost instance, which means every inner
            // ancestor also took its material from its parent.
            if (std::next(it) == ancestry.rend())
                dependsOnInstance = true;
            const CRhinoInstanceObject* parent = *it;
            ON_3dmObjectAttributes parentStorage;
            const ON_3dmObjectAttributes& parentAttributes = effectiveAttributes(*parent, parentStorage);
            if (parentAttributes.MaterialSource() == ON::material_from_parent)
                continue;
            const CRhinoDoc* document = doc ? doc : parent->Document();
            const CRhRdkMaterial* inherited =
                document ? sceneWalking::parentMaterial(*document, *parent, parentAttributes) : nullptr;
            if (inherited)
                return inherited;
            break;
        }
    }
    // Fallback order: the given material, then the helper's document default, then null.
    if (material)
        return material;
    return mtlHelper ? mtlHelper->getDefaultMaterial() : nullptr;
}
