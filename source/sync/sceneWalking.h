// Host queries both scene walkers make in the same way. Read-only on the document: they run on
// the executor's workers while the user-interface thread may edit.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "opennurbs.h"

class CRhinoDoc;
class CRhinoInstanceObject;
class CRhinoObject;
class CRhRdkMaterial;

namespace sceneWalking {

// How many block levels a walker descends. Real models stay far below; a file with longer
// definition chains would otherwise overflow the worker's stack.
inline constexpr std::size_t kMaxBlockDepth = 1000;

// The attributes that decide the object's material: a reference object on a reference layer
// goes by the document's default object attributes, copied into `storage`.
const ON_3dmObjectAttributes& effectiveAttributes(const CRhinoDoc* doc, const CRhinoObject& object,
                                                  ON_3dmObjectAttributes& storage);

// The object's meshes of `meshType`; when it has none, render, analysis and preview meshes are
// made in this order from its render mesh parameters until one type gives meshes. The list may
// stay empty. Creating meshes is the one change a walker makes to the document.
void obtainMeshes(const CRhinoObject& object, ON::mesh_type meshType, ON_SimpleArray<const ON_Mesh*>& meshes);

// Whether a provider makes render meshes of meshType for the object: Rhino 8 asks the object,
// Rhino 7 and 6 the custom render mesh manager for the active view. Decides whether a nested
// block instance is walked into or visited as an object.
bool hasCustomRenderMeshes(const CRhinoDoc* doc, const CRhinoObject& object, ON::mesh_type meshType);

// Hands each custom render mesh of the object to `visit`: its owner, the mesh (the pointer keeps
// the provider's mesh alive), the material the provider gives (null: none; the Rhino 7 and 6
// builds give the owner's object material then) and its world placement, the product of
// `transforms` and the mesh's own placement. Meshes whose owner the document does not know, and
// entries without a mesh, are skipped. `instances` are the enclosing block instances, outermost
// first, for the providers of Rhino 8. False when no provider makes meshes for the object: the
// walker then visits the object's own meshes.
using CustomRenderMeshVisit = std::function<void(const CRhinoObject& owner, std::shared_ptr<const ON_Mesh> mesh,
                                                 const CRhRdkMaterial* material, const ON_Xform& world)>;
bool visitCustomRenderMeshes(const CRhinoDoc* doc, const CRhinoObject& object, ON::mesh_type meshType,
                             const ON_SimpleArray<const CRhinoInstanceObject*>& instances,
                             const std::deque<ON_Xform>& transforms, const CustomRenderMeshVisit& visit);

// A definition member is walked when its layer is visible and shown in the model, and the
// object and its attributes are visible.
bool passesMemberFilter(const CRhinoObject& member);

// The product of the transforms, outermost (front) first; identity for none.
ON_Xform product(const std::deque<ON_Xform>& transforms);

// The render material of the whole object for the default renderer; null when it has none.
const CRhRdkMaterial* objectMaterial(const CRhinoObject& object);
// The material of the object's mesh piece `piece`: its sub-object material when one is assigned,
// else `own`.
const CRhRdkMaterial* pieceMaterial(const CRhinoObject& object, const ON_SimpleArray<ON_COMPONENT_INDEX>& components,
                                    int piece, const CRhRdkMaterial* own);

// For an enclosing block instance that is not from parent: the material it hands down (its
// object material, or its layer's); null when it has none.
const CRhRdkMaterial* parentMaterial(const CRhinoDoc& doc, const CRhinoObject& instance,
                                     const ON_3dmObjectAttributes& attributes);

} // namespace sceneWalking
