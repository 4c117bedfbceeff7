// Rhino 7 and 6: custom render meshes (the meshes a provider makes for an object in place of the
// object's own) are asked of the RDK's custom render mesh manager, not of the object. The manager
// answers whether an object has them and fills a set with them: per index the object the mesh
// belongs to, the mesh, its material and its placement relative to the object asked.
#pragma once

#include <memory>
#include <vector>

#include "opennurbs.h"

class CDisplayPipelineAttributes;
class CRhinoDoc;
class CRhinoObject;
class CRhRdkMaterial;

class IRhRdkCustomRenderMeshes {
public:
    // A new, empty set for the object (null: for none yet); the caller deletes it.
    static IRhRdkCustomRenderMeshes* New(const CRhinoObject* object = nullptr);

    virtual ~IRhRdkCustomRenderMeshes() = default;

    // The object the set was made for or last filled for.
    virtual const CRhinoObject* Object() const = 0;
    virtual void SetObject(const CRhinoObject* object) = 0;

    virtual int Count() const = 0;
    // The object the mesh at index belongs to; null when the document does not know it.
    virtual const CRhinoObject* Owner(int index) const = 0;
    // Valid while the set holds it.
    virtual const ON_Mesh* Mesh(int index) const = 0;
    // Null: the owner's own material.
    virtual const CRhRdkMaterial* Material(int index) const = 0;
    // Places the mesh relative to the object asked.
    virtual ON_Xform InstanceTransform(int index) const = 0;

    virtual void Clear() = 0;
    virtual void Add(const CRhinoObject* owner, std::shared_ptr<const ON_Mesh> mesh, const CRhRdkMaterial* material,
                     const ON_Xform& instanceTransform) = 0;
};

// The set as a class of its own, for a set on the stack (Rhino 6). Index out of range: null
// pointers and the identity.
class CRhRdkCustomRenderMeshes : public IRhRdkCustomRenderMeshes {
public:
    explicit CRhRdkCustomRenderMeshes(const CRhinoObject* object = nullptr) : m_object(object) {}

    const CRhinoObject* Object() const override { return m_object; }
    void SetObject(const CRhinoObject* object) override { m_object = object; }
    int Count() const override { return static_cast<int>(m_meshes.size()); }
    const CRhinoObject* Owner(int index) const override { return valid(index) ? m_meshes[index].owner : nullptr; }
    const ON_Mesh* Mesh(int index) const override { return valid(index) ? m_meshes[index].mesh.get() : nullptr; }
    const CRhRdkMaterial* Material(int index) const override
    {
        return valid(index) ? m_meshes[index].material : nullptr;
    }
    ON_Xform InstanceTransform(int index) const override
    {
        return valid(index) ? m_meshes[index].xform : ON_Xform::IdentityTransformation;
    }
    void Clear() override { m_meshes.clear(); }
    void Add(const CRhinoObject* owner, std::shared_ptr<const ON_Mesh> mesh, const CRhRdkMaterial* material,
             const ON_Xform& instanceTransform) override
    {
        m_meshes.push_back({owner, std::move(mesh), material, instanceTransform});
    }

private:
    struct Entry {
        const CRhinoObject* owner;
        std::shared_ptr<const ON_Mesh> mesh;
        const CRhRdkMaterial* material;
        ON_Xform xform;
    };
    bool valid(int index) const { return index >= 0 && index < Count(); }

    const CRhinoObject* m_object;
    std::vector<Entry> m_meshes;
};

class IRhRdkCustomRenderMeshManager {
public:
    virtual ~IRhRdkCustomRenderMeshManager() = default;

    // Whether a provider makes render meshes for the object when the renderer rendererId renders
    // the viewport. Rhino 7's manager is not thread-safe: callers on several threads take turns.
    virtual bool HasCustomRenderMeshes(const ON_Viewport& viewport, const CRhinoObject* object, const CRhinoDoc& doc,
                                       const ON_UUID& rendererId,
                                       const CDisplayPipelineAttributes* attributes = nullptr) const = 0;
    // Empties the set and fills it with the object's render meshes, the set's object becoming the
    // object; false when the object has none (the set is then empty).
    virtual bool CustomRenderMeshes(const ON_Viewport& viewport, const CRhinoObject* object, const CRhinoDoc& doc,
                                    const ON_UUID& rendererId, IRhRdkCustomRenderMeshes& meshes,
                                    const CDisplayPipelineAttributes* attributes = nullptr) const = 0;
};

IRhRdkCustomRenderMeshManager& RhRdkCustomRenderMeshManager();
