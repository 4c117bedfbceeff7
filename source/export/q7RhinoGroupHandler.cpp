/*
 * Exports a host group as one renderer node holding its visible members. visibleGroupMembers keeps
 * the non-null members that pass isVisibleMember. exportGroup opens a node named by the group's
 * GUID text with an identity matrix, walks each kept member with its own visitor whose meshes go
 * to exportMeshCallback, and closes the node. Block instances are walked as instances, other
 * objects as plain objects.
 */
#include "q7RhinoGroupHandler.h"

#include "RhRdkUuid.h"
#include "export/objectVisibility.h"
#include "export/q7RhinoExporterSub.h"
#include "geometry/q7GeometryConversion.h"
#include "sync/exporterSimple/q7RhExporterSimple.h"

std::vector<const CRhinoObject*> visibleGroupMembers(const CRhinoGroup& group)
{
    ON_SimpleArray<CRhinoObject*> members;
    group.Members(members);
    std::vector<const CRhinoObject*> visible;
    for (int i = 0; i < members.Count(); ++i) {
        // Null entries of the member array are skipped.
        if (members[i] && isVisibleMember(*members[i]))
            visible.push_back(members[i]);
    }
    return visible;
}

int Q7RhinoGroupHandler::topGroup(const CRhinoObject& object) { return object.Attributes().TopGroup(); }

void Q7RhinoGroupHandler::exportGroup(const CRhinoGroup& group)
{
    const std::vector<const CRhinoObject*> members = visibleGroupMembers(group);
    // An empty group opens no node, so a MaxBeginNode is never left without its MaxEndNode.
    if (members.empty())
        return;
    const ON_wString id = CRhRdkUuid(group.Id()).String(36);
    MaxBeginNode(exporter->session, static_cast<const wchar_t*>(id), kIdentityMatrix.data(), true);
    for (const CRhinoObject* member : members) {
        // A new visitor per member, so nothing one member pushes onto it reaches the next member.
        Q7RhVisitor visitor(1, exporter->doc);
        visitor.meshCallback = exportMeshCallback(*exporter);
        if (const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(member))
            visitor.visitInstance(instance);
        else
            visitor.visitObject(member);
    }
    MaxEndNode(exporter->session);
}
