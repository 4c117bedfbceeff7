/*
 * Exports each block instance as a node of its own; exportInstance never duplicates. For a
 * shear-free transform X, the node's meshes come in definition space, shifted so the bottom centre
 * of the shown members' box is at the origin. The node's matrix is then only a translation to the
 * instance's world position. instancePlacements records Translation(v) × X for instanceXform to
 * report. A sheared instance takes the base class's world-space node, and its placement is a
 * translation to the bottom centre of the instance's own box.
 */
#include "q7RhinoInstanceHandlerModel.h"

#include "export/objectVisibility.h"
#include "export/q7RhinoExporterSub.h"
#include "geometry/q7GeometryConversion.h"
#include "sync/exporterSimple/q7RhExporterSimple.h"

namespace {

ON_3dPoint bottomCentre(const ON_BoundingBox& box)
{
    const ON_3dPoint centre = box.Center();
    return ON_3dPoint(centre.x, centre.y, box.Min().z);
}

// A member counts for the box when it is shown and so is its layer.
bool isShownMember(const CRhinoObject& member)
{
    // The member must be visible itself and also sit on a visible layer.
    return member.ObjectLayer().IsVisible() && isVisibleMember(member);
}

ON_BoundingBox shownDefinitionBox(const CRhinoInstanceObject& instance)
{
    ON_BoundingBox box;
    const CRhinoInstanceDefinition* definition = instance.InstanceDefinition();
    // Without a definition, the box is returned default-constructed with nothing added.
    if (!definition)
        return box;
    ON_SimpleArray<const CRhinoObject*> objects;
    definition->GetObjects(objects);
    for (int i = 0; i < objects.Count(); ++i)
        if (objects[i] && isShownMember(*objects[i]))
            box.Union(objects[i]->BoundingBox());
    return box;
}

} // namespace

void Q7RhinoInstanceHandlerModel::exportInstance(const CRhinoInstanceObject& instance)
{
    exportInstanceNode(instance);
}

ON_Xform Q7RhinoInstanceHandlerModel::instanceXform(const CRhinoInstanceObject& instance)
{
    const auto found = instancePlacements.find(instance.Id());
    // An instance with no recorded placement falls back to its own InstanceXform.
    return found != instancePlacements.end() ? found->second : instance.InstanceXform();
}

void Q7RhinoInstanceHandlerModel::exportInstanceNode(const CRhinoInstanceObject& instance)
{
    const ON_Xform X = instance.InstanceXform();
    if (!isShearFree(X)) {
        Q7RhinoInstanceHandlerImpl::exportInstanceNode(instance);
        // Uses the instance's own bounding box, since its geometry was sent in world coordinates.
        const ON_3dPoint bc = bottomCentre(instance.BoundingBox());
        instancePlacements[instance.Id()] = ON_Xform::TranslationTransformation(bc.x, bc.y, bc.z);
        return;
    }

    ON_3dVector T(0.0, 0.0, 0.0);
    ON_Xform R = ON_Xform::IdentityTransformation;
    ON_Xform Q = ON_Xform::IdentityTransformation;
    ON_3dVector L(1.0, 1.0, 1.0);
    // Below, T is used as a translation and R × Diagonal(L) as the linear part applied to bc.
    snapAndDecomposeAffine(X, T, R, Q, L);
    const ON_3dPoint bc = bottomCentre(shownDefinitionBox(instance));
    // v is bc carried through the rotation and scale. For example, with R as the identity, L =
    // (2,2,2) and bc = (1,0,0), v = (2,0,0).
    const ON_3dVector v = (R * ON_Xform::DiagonalTransformation(L)) * ON_3dVector(bc.x, bc.y, bc.z);
    const ON_Xform toBottomCentre = ON_Xform::TranslationTransformation(v);
    instancePlacements[instance.Id()] = toBottomCentre * X;

    // The node itself stands at the world position of the instance's bottom centre.
    const RendererMatrix matrix =
        xformToRendererMatrix(toBottomCentre * ON_Xform::TranslationTransformation(T), exporter->unitScaleToCm());
    // Named by the instance id, as in the sheared branch, so the node id does not depend on which
    // branch ran.
    MaxBeginNode(exporter->session, exportNodeId(instance.Id()).c_str(), matrix.data(), true);
    Q7RhVisitor visitor(1, exporter->doc);
    visitor.meshCallback = exportMeshCallback(*exporter);
    // visitInstance pushes X again, so each mesh arrives as Translation(-bc) × its definition-space
    // transform.
    visitor.transforms.push_back(ON_Xform::TranslationTransformation(-ON_3dVector(bc.x, bc.y, bc.z)));
    visitor.transforms.push_back(X.Inverse());
    visitor.visitInstance(&instance);
    MaxEndNode(exporter->session);
}
