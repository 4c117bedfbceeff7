/*
 * Exports block instances so that repeated instances reuse geometry. exportInstanceDefinition
 * builds one auxiliary node per shown definition and records it as a template, with its geometry
 * moved so the bottom centre of its bounding box is at the origin. exportInstance duplicates the
 * first template whose relative transform has no shear; otherwise it exports a full node, which is
 * itself recorded as a template when possible. instanceTemplates is shared by these methods and is
 * emptied by endExport.
 */
#include "q7RhinoInstanceHandlerImpl.h"

#include "RhRdkUuid.h"
#include "export/objectVisibility.h"
#include "export/q7RhinoExporterSub.h"
#include "geometry/q7GeometryConversion.h"
#include "sync/exporterSimple/q7RhExporterSimple.h"

// Copies exactly Length() characters of the GUID text into the std::wstring.
std::wstring exportNodeId(const ON_UUID& id)
{
    const ON_wString text = CRhRdkUuid(id).String(36);
    return std::wstring(static_cast<const wchar_t*>(text), text.Length());
}

void Q7RhinoInstanceHandlerImpl::endExport()
{
    for (const auto& [definitionId, entry] : instanceTemplates) {
        // Only auxiliary definition nodes carry the definition id as node id. Templates made by
        // exportInstanceNode carry an instance id, so their nodes are real instances and stay.
        if (entry.nodeId == definitionId)
            MaxDeleteNode(exporter->session, exportNodeId(definitionId).c_str());
    }
    instanceTemplates.clear();
}

void Q7RhinoInstanceHandlerImpl::exportInstanceDefinition(const CRhinoInstanceDefinition& definition)
{
    const ON_UUID definitionId = definition.Id();
    // A definition that already has a template is not exported again.
    if (instanceTemplates.count(definitionId))
        return;
    ON_SimpleArray<const CRhinoInstanceObject*> references;
    definition.GetReferences(references, 0);
    bool shown = false;
    // The loop stops at the first visible reference. A definition with no visible reference gets
    // no node and no template.
    for (int i = 0; i < references.Count() && !shown; ++i)
        shown = references[i] && isVisibleMember(*references[i]);
    if (!shown)
        return;

    const std::wstring nodeId = exportNodeId(definitionId);
    MaxBeginNode(exporter->session, nodeId.c_str(), kIdentityMatrix.data(), false);
    ON_SimpleArray<const CRhinoObject*> objects;
    definition.GetObjects(objects);
    ON_BoundingBox box;
    for (int i = 0; i < objects.Count(); ++i)
        if (objects[i])
            box.Union(objects[i]->BoundingBox());
    // Bottom centre: x and y of the box centre, z of the box minimum. For example, a box from
    // (0,0,0) to (4,2,6) gives (2,1,0).
    const ON_3dPoint bc(box.Center().x, box.Center().y, box.Min().z);

    Q7RhVisitor visitor(1, exporter->doc);
    // Meshes that follow the instance's material cannot stand for every instance: once one
    // appears the template is given up, so nothing more is sent into it.
    const ExportMeshCallback send = exportMeshCallback(*exporter);
    visitor.meshCallback = [&visitor, &send](const CRhinoObject& object, const ON_Mesh& mesh,
                                         const CRhRdkMaterial* material, const ON_Xform& xform) {
        if (!visitor.dependsOnInstance)
            send(object, mesh, material, xform);
    };
    // Every mesh is shifted by -bc. The template's translation by +bc undoes this, which keeps
    // templateXform × G equal to the definition geometry.
    visitor.transforms.push_back(ON_Xform::TranslationTransformation(-ON_3dVector(bc.x, bc.y, bc.z)));
    visitor.visitInstanceDefinition(&definition);
    MaxEndNode(exporter->session);

    // The node is closed before it is deleted, so begin and end stay paired. With no template
    // recorded, this definition's instances later fall back to full nodes.
    if (visitor.dependsOnInstance)
        MaxDeleteNode(exporter->session, nodeId.c_str());
    else
        instanceTemplates.emplace(definitionId,
                                  Template{ON_Xform::TranslationTransformation(bc.x, bc.y, bc.z), definitionId});
}

void Q7RhinoInstanceHandlerImpl::exportInstance(const CRhinoInstanceObject& instance)
{
    const ON_Xform X = instance.InstanceXform();
    // The definition's templates are tried in insertion order.
    const auto [first, last] = instanceTemplates.equal_range(instance.InstanceDefinitionId());
    for (auto it = first; it != last; ++it) {
        // Maps the template node's geometry onto this instance. For example, a definition template
        // with bc = (2,1,0) and an instance translated by (10,0,0) gives a translation by
        // (12,1,0).
        const ON_Xform relative = X * it->second.templateXform;
        // A template whose relative transform has shear is skipped, and the next one is tried.
        if (!isShearFree(relative))
            continue;
        const RendererMatrix matrix = xformToRendererMatrix(relative, exporter->unitScaleToCm());
        MaxDuplicateNode(exporter->session, exportNodeId(it->second.nodeId).c_str(),
                         exportNodeId(instance.Id()).c_str(), matrix.data(), true);
        return;
    }
    // Reached when the definition has no template, or every template gives a sheared relative
    // transform.
    exportInstanceNode(instance);
}

void Q7RhinoInstanceHandlerImpl::exportInstanceNode(const CRhinoInstanceObject& instance)
{
    // Identity matrix: this node's meshes arrive already in world coordinates.
    MaxBeginNode(exporter->session, exportNodeId(instance.Id()).c_str(), kIdentityMatrix.data(), true);
    Q7RhVisitor visitor(1, exporter->doc);
    visitor.meshCallback = exportMeshCallback(*exporter);
    visitor.visitInstance(&instance);
    MaxEndNode(exporter->session);
    // The template is X⁻¹ because X⁻¹ × (X × D) gives the definition geometry D. A later instance
    // Y then duplicates this node with matrix Y × X⁻¹.
    if (!visitor.dependsOnInstance)
        instanceTemplates.emplace(instance.InstanceDefinitionId(),
                                  Template{instance.InstanceXform().Inverse(), instance.Id()});
}
