// Settings of an object that Rhino's own code gives it, made before the object is added to a
// document (no notification is sent): reference state, selection, meshing, custom render meshes.
#pragma once

#include <memory>
#include <vector>

#include "RhRdkCustomRenderMeshes.h"
#include "rhinoSdkObject.h"

namespace rhinohost {

enum class Selection { none, whole, parts };

struct MeshingSetup {
    // What the meshes made from the object look like; null keeps the object's own.
    std::shared_ptr<const ON_Mesh> surface;
    // Several meshes per type, one per piece in this order (a brep's faces); empty keeps the
    // object's own.
    std::vector<std::shared_ptr<const ON_Mesh>> pieces;
    // Bits (1 << ON::mesh_type) of the mesh types the object can be meshed into (IsMeshable)
    // and of those it can make (CreateMeshes), and of those it already has.
    unsigned int meshable = 0;
    unsigned int creatable = 0;
    unsigned int present = 0;
};

constexpr unsigned int meshTypeBit(ON::mesh_type type) { return 1u << static_cast<unsigned int>(type); }
constexpr unsigned int allMeshTypes =
    meshTypeBit(ON::render_mesh) | meshTypeBit(ON::analysis_mesh) | meshTypeBit(ON::preview_mesh);

// One instance of a custom render mesh set.
struct CustomRenderMeshInstance {
    ON_UUID objectId = ON_nil_uuid;
    std::shared_ptr<const ON_Mesh> mesh;
    const CRhRdkMaterial* material = nullptr;
    ON_Xform xform = ON_Xform::IdentityTransformation;
};

// What the object's custom render mesh provider answers: no provider at all, a provider that
// makes nothing (null), or a set of instances (possibly empty).
struct CustomRenderMeshSetup {
    bool provider = false;
    bool nullResult = false;
    std::vector<CustomRenderMeshInstance> instances;
};

void setReference(CRhinoObject& object, bool reference);
void setSelection(CRhinoObject& object, Selection selection);
void setMeshing(CRhinoObject& object, const MeshingSetup& setup);
MeshingSetup meshing(const CRhinoObject& object);
void setCustomRenderMeshes(CRhinoObject& object, const CustomRenderMeshSetup& setup);
CustomRenderMeshSetup customRenderMeshes(const CRhinoObject& object);
// The object's custom render meshes as Rhino itself sees them, in every version (the display
// draws them; the RDK's custom render mesh manager hands them out): whether a provider makes
// meshes of that type for the object, and what it made (null: no provider, a provider that made
// nothing, or a type other than render meshes).
bool providesRenderMeshes(const CRhinoObject& object, ON::mesh_type meshType);
std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> providedRenderMeshes(const CRhinoObject& object,
                                                                                     ON::mesh_type meshType);
Selection selection(const CRhinoObject& object);

} // namespace rhinohost
