// A Rhino object: geometry with attributes, in a document or not yet.
//
// Thread safety: an object is created and edited on the user-interface thread. Its reading
// members (attributes, states, meshes, bounding box) may be called from any thread while the
// user-interface thread edits the document: edits publish new records and never free one that
// was handed out while the document lives. CreateMeshes may be called from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "RhRdkCustomRenderMeshes.h"
#include "RhRdkObjectAncestry.h"
#include "opennurbs.h"
#include "opennurbs_mesh_parameters.h"
#include "rhinoSdkObjectAttributes.h"

class CDisplayPipelineAttributes;
class CRhinoDoc;
class CRhinoLayer;
class ON_Viewport;

namespace rhinohost {
class DocumentAccess;
}

class CRhinoObject {
public:
    virtual ~CRhinoObject();
    CRhinoObject& operator=(const CRhinoObject&) = delete;

    // The object's id; the same value as ModelObjectId().
    ON_UUID Id() const { return Attributes().m_uuid; }
    ON_UUID ModelObjectId() const { return Id(); }
    virtual ON::object_type ObjectType() const = 0;

    // The object with that id in the document with that serial number, deleted ones included;
    // null once purged, or when neither is known.
    static const CRhinoObject* FromId(unsigned int docSerialNumber, const ON_UUID& id);

    const CRhinoObjectAttributes& Attributes() const { return *m_attributes.load(std::memory_order_acquire); }
    // Null while the object is not in a document.
    CRhinoDoc* Document() const { return m_doc; }
    // The layer at the attributes' layer index; a default layer when the object is in no document
    // or the index is not in the layer table.
    const CRhinoLayer& ObjectLayer() const;

    // Shown in views: not deleted, the attributes visible and not in hidden mode. The layer's
    // visibility and the attributes' space byte are not part of it.
    bool IsVisible() const;
    bool IsHidden() const;
    bool IsLocked() const;
    bool IsNormal() const;
    bool IsDeleted() const { return m_deleted.load(std::memory_order_acquire); }
    // Comes from a linked or worksession file.
    bool IsReference() const { return m_reference; }
    // A member of a block definition (nested block references included).
    bool IsInstanceDefinitionGeometry() const { return m_instanceDefinitionGeometry; }
    // In its document and neither deleted nor purged.
    bool IsActiveInDocument() const;
    // 0 not selected; 1 selected. With checkSubObjects, an object with only some of its parts
    // selected also answers 1.
    int IsSelected(bool checkSubObjects = false) const;

    virtual ON_BoundingBox BoundingBox() const = 0;

    // Whether the object can be meshed into that mesh type (any_mesh: into some type).
    virtual bool IsMeshable(ON::mesh_type meshType) const;
    // Appends the object's existing meshes of that type; returns how many it appended.
    int GetMeshes(ON::mesh_type meshType, ON_SimpleArray<const ON_Mesh*>& meshes) const;
    const ON_MeshParameters& GetRenderMeshParameters() const { return m_renderMeshParameters; }
    // Makes the meshes of that type when the object has none; returns how many it has then.
    // The meshes stay with the object. Runs on any thread.
    int CreateMeshes(ON::mesh_type meshType, const ON_MeshParameters& parameters, bool ignoreCustomMeshes = false) const;

    // Rhino 8 and later: the object answers for its custom render meshes itself (earlier versions
    // ask the RDK's custom render mesh manager). Declared for every version, so that a source
    // compiles to the same text whichever version it is built for; a host of Rhino 7 or 6 has no
    // such member and ends the process with a message naming it when one is called.
    // Whether a provider makes custom render meshes for the object (mesh type render or any).
    bool HasCustomRenderMeshes(ON::mesh_type meshType, const ON_Viewport* viewport = nullptr, unsigned int flags = 0,
                               const ON_UUID* plugInId = nullptr,
                               const CDisplayPipelineAttributes* attributes = nullptr) const;
    // The provider's meshes; null when there is no provider or it made none.
    std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> RenderMeshes(
        ON::mesh_type meshType, const ON_Viewport* viewport, const CRhRdkObjectAncestry& ancestry,
        unsigned int flags = 0, const ON_UUID* plugInId = nullptr,
        const CDisplayPipelineAttributes* attributes = nullptr,
        std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> previous = nullptr) const;

    // The render material of a component (the default index: the whole object) for a renderer;
    // null when there is none. The whole object's follows its material source: from the object,
    // the material-table material's render material; from the layer or the parent, the layer's.
    virtual const CRhRdkMaterial* ObjectRdkMaterial(const ON_COMPONENT_INDEX& component, const ON_UUID& rendererId) const;
    // Whether some components (mesh faces, ...) carry render materials of their own, and which.
    bool HasSubobjectMaterials() const;
    int GetSubobjectMaterialComponents(ON_SimpleArray<ON_COMPONENT_INDEX>& components) const;

protected:
    CRhinoObject();
    // A copy outside any document: same attributes, states and meshes.
    CRhinoObject(const CRhinoObject& other);

    // A copy of the same kind, for replacing the object.
    virtual CRhinoObject* DuplicateRhinoObject() const = 0;
    // Moves the geometry (and the meshes the object keeps) by the transform.
    virtual bool TransformGeometry(const ON_Xform& xform);
    // Makes a mesh of that type; null when the object cannot. The default copies the surface
    // tessellation.
    virtual std::shared_ptr<const ON_Mesh> MakeMesh(ON::mesh_type meshType, const ON_MeshParameters& parameters) const;

    // Objects with a surface: meshable into every type and able to make each of them, from this
    // tessellation. TransformGeometry moves it.
    void SetSurfaceTessellation(const ON_Mesh& tessellation);
    ON_BoundingBox SurfaceBoundingBox() const;

    // Bits (1 << mesh type) of the types the object can be meshed into and of those it can make.
    unsigned int m_meshableTypes = 0;
    unsigned int m_creatableTypes = 0;
    std::shared_ptr<const ON_Mesh> m_surfaceMesh;
    // When set, every mesh type is made of these pieces, one mesh each, in order (a brep's faces
    // each have a render mesh of their own); else of the one surface tessellation.
    std::vector<std::shared_ptr<const ON_Mesh>> m_surfacePieces;

private:
    friend class rhinohost::DocumentAccess;

    static int meshSlot(ON::mesh_type meshType);
    // The meshes of a type made anew: the pieces, or what MakeMesh gives.
    std::vector<std::shared_ptr<const ON_Mesh>> makeMeshes(ON::mesh_type meshType,
                                                           const ON_MeshParameters& parameters) const;

    CRhinoDoc* m_doc = nullptr;
    std::atomic<const CRhinoObjectAttributes*> m_attributes;
    // Every attributes record the object has had: readers may still hold an older one.
    std::vector<std::unique_ptr<CRhinoObjectAttributes>> m_attributeRecords;
    std::atomic<bool> m_deleted{false};
    std::atomic<bool> m_purged{false};
    // 0 none, 1 the whole object, 2 some of its parts.
    std::atomic<int> m_selection{0};
    bool m_reference = false;
    bool m_instanceDefinitionGeometry = false;
    ON_MeshParameters m_renderMeshParameters;

    // Meshes by type (render, analysis, preview); replaced meshes are kept, as readers may hold them.
    mutable std::mutex m_meshMutex;
    mutable std::vector<std::shared_ptr<const ON_Mesh>> m_meshes[3];
    mutable std::vector<std::shared_ptr<const ON_Mesh>> m_retiredMeshes;

    bool m_hasCustomRenderMeshes = false;
    std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> m_customRenderMeshes;
};
