// The continuous sync's scene walker: takes a top-level object, a block instance or a block
// definition and reports every render mesh it reaches, with the object that owns it, its resolved
// material and its world transform. It sends nothing; the only change it makes to the document is
// creating an object's missing meshes.
//
// Used by one thread at a time (the continuous sync's executor worker); it takes no lock on the
// document.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <variant>

#include "MaterialIdentifier.h"
#include "ON_MeshWrapper.h"
#include "exporterSimple/Q7RhinoMtlHelper.h"
#include "opennurbs.h"

class CRhinoDoc;
class CRhinoInstanceDefinition;
class CRhinoInstanceObject;
class CRhinoObject;
class CRhRdkMaterial;

class Q7RhVisitorV2 {
public:
    // Index 0: an enclosing block instance; 1: a block definition being walked.
    using AncestryItem = std::variant<const CRhinoInstanceObject*, const CRhinoInstanceDefinition*>;
    using MeshCallback = std::function<void(const CRhinoObject&, ON_MeshWrapper, MaterialIdentifier, const ON_Xform&)>;

    // Install meshCallback before the first visit; visiting with an empty one throws
    // std::bad_function_call at the first mesh.
    Q7RhVisitorV2(int meshType, CRhinoDoc* doc);
    virtual ~Q7RhVisitorV2();

    virtual void visitInstance(const CRhinoInstanceObject* instance);
    virtual void visitObject(const CRhinoObject* object);
    // The same fetch-or-create of meshes as the visits do, keeping nothing.
    virtual void getMeshes(const CRhinoObject* object);
    virtual void visitMesh(const CRhinoObject* object);
    virtual void visitInstanceDefinition(const CRhinoInstanceDefinition* definition);

    MeshCallback meshCallback;
    std::shared_ptr<Q7RhinoMtlHelper> mtlHelper;
    // Outermost at the front.
    std::deque<AncestryItem> ancestry;
    // One transform per enclosing instance, outermost at the front; transforms a caller pushes
    // before a visit act as the outermost ones of every mesh of that visit.
    std::deque<ON_Xform> transforms;
    int meshType;
    CRhinoDoc* doc;
    // Set once a from-parent material was looked for up to the outermost ancestry entry; never
    // reset: a user that needs it per visit uses a fresh walker.
    bool dependsOnInstance = false;

protected:
    const ON_3dmObjectAttributes& effectiveAttributes(const CRhinoObject& object, ON_3dmObjectAttributes& storage) const;
    void obtainMeshes(const CRhinoObject& object, ON_SimpleArray<const ON_Mesh*>& meshes) const;
    // The material for a mesh of `object` whose own material is `material`: from parent through
    // the enclosing instances, else `material`, else the document default (which may be null).
    const CRhRdkMaterial* resolveMaterial(const CRhinoObject& object, const CRhRdkMaterial* material);

private:
    // Block levels entered; bounded by sceneWalking::kMaxBlockDepth.
    std::size_t nesting = 0;
};
