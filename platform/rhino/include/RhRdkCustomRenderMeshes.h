// Render meshes that a provider makes for an object instead of the object's own meshes: a set of
// instances, each a shared mesh with the object it belongs to, a material and a transform.
#pragma once

#include <memory>
#include <vector>

#include "opennurbs.h"

class CRhRdkMaterial;

namespace RhRdk::CustomRenderMeshes {

class IRenderMeshes {
public:
    class IInstance {
    public:
        virtual ~IInstance() = default;
        // Id of the object the mesh belongs to; the document may not know it.
        virtual ON_UUID ObjectId() const = 0;
        virtual std::shared_ptr<const ON_Mesh> Mesh() const = 0;
        // Null: the object's own material.
        virtual const CRhRdkMaterial* Material() const = 0;
        // Places the mesh relative to the object that was asked.
        virtual ON_Xform InstanceTransform() const = 0;
    };

    // Walks the instances in order; Next() gives null after the last.
    class ConstantIterator {
    public:
        explicit ConstantIterator(const IRenderMeshes& meshes) : m_meshes(meshes) {}
        const IInstance* Next()
        {
            return m_next < m_meshes.InstanceCount() ? m_meshes.Instance(m_next++) : nullptr;
        }

    private:
        const IRenderMeshes& m_meshes;
        int m_next = 0;
    };

    virtual ~IRenderMeshes() = default;
    virtual int InstanceCount() const = 0;
    virtual const IInstance* Instance(int index) const = 0;
    bool IsEmpty() const { return InstanceCount() == 0; }
    ConstantIterator Iterator() const { return ConstantIterator(*this); }
};

} // namespace RhRdk::CustomRenderMeshes
