// The continuous sync's converter from the document to the renderer: render materials become
// renderer materials (sent once, under a key the mesh calls then name), and meshes found by the
// scene walker become indexed triangle meshes of the renderer node the caller has opened.
//
// Threading: materials are exported from the user-interface thread (at start and before each
// send) and from the batch executor's worker (a mesh's material on first use); the material
// bookkeeping is guarded by materialLock. Meshes are sent on the worker only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Q7Plugin.h"
#include "RhRdkMaterial.h"
#include "RhRdkTexture.h"
#include "opennurbs.h"
#include "rhinoSdkTextureMapping.h"
#include "sync/ON_MeshWrapper.h"
#include "sync/exporterSimple/Q7RhinoMtlHelper.h"
#include "sync/q7MaterialRecord.h"
#include "sync/q7RhMaterialConverter.h"
#include "sync/q7Stats.h"
#include "windows.h"

class CRhinoDoc;
class CRhinoObject;

class RhinoRenderBuilder {
public:
    // Gives the elements of a resized array no value: every array of a sent mesh is written whole
    // right after it is sized, and a large one only takes memory for what is written.
    template <typename T>
    struct UninitialisedAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = UninitialisedAllocator<U>;
        };
        UninitialisedAllocator() = default;
        template <typename U>
        UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
        {
        }
        template <typename U>
        void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
        {
            ::new (static_cast<void*>(at)) U;
        }
        template <typename U, typename... Args>
        void construct(U* at, Args&&... args)
        {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    };
    // One array handed to MaxAddIndexTriangles.
    template <typename T>
    using MeshArray = std::vector<T, UninitialisedAllocator<T>>;

    RhinoRenderBuilder(CRhinoDoc* doc, void* session);
    ~RhinoRenderBuilder();
    RhinoRenderBuilder(const RhinoRenderBuilder&) = delete;
    RhinoRenderBuilder& operator=(const RhinoRenderBuilder&) = delete;

    // Receives each texture placement kind met while converting; does nothing until the batch
    // exporter installs its collector. Called on whichever thread converts.
    std::function<void(Q7::Stats::TextureMapping)> statsCallback;
    // Called when a sent object uses more than one mapping channel; runs on the worker.
    std::function<void()> multiChannelCallback;

    // Converts and sends the material unless it was sent before and force is false. Two threads
    // exporting the same new material at once may both send it; the later record is kept.
    // Throws what the conversion throws; nothing of the material is then sent or stored.
    void exportMaterial(const CRhRdkMaterial& material, bool force);
    // The key the material was sent under (NUL-terminated), "_0000" for null or a material never
    // sent. The view stays valid until the material is exported again.
    std::wstring_view getRdkMtlId(const CRhRdkMaterial* material);

    // The conversion of one material (Q7RhMaterialConverter, with the texture placements counted).
    void buildMaterialRecord(const CRhRdkMaterial& material, MaterialRecord& record) const;
    // Reports the kinds of placement (repeat, offset, rotation) a texture record carries.
    void recordMappingStats(const TextureRecord& record) const;

    // Adds the mesh to the node open in the session: positions in centimetres, normals, texture
    // coordinates for the material's diffuse texture and triangles; exports the material first.
    // The xform form transforms vertices and normals first. May leave an editable copy in the
    // wrapper. Runs on the executor's worker.
    void sendMesh(const CRhinoObject& object, ON_MeshWrapper& mesh, const CRhRdkMaterial* material);
    void sendMesh(const CRhinoObject& object, ON_MeshWrapper& mesh, const CRhRdkMaterial* material,
                  const ON_Xform& xform);
    // Centimetres per model unit.
    float unitScale() const;
    // The document's default render material; null when there is none.
    const CRhRdkMaterial* defaultMaterial() const;
    // See searchMappingChannel in q7MappingChannel.h.
    bool searchMappingChannel(const CRhinoObject& object, const CRhRdkMaterial* material, CRhinoTextureMapping& mapping,
                              ON_MappingChannel& channel) const;

    // Triangle indices of the mesh's faces in order, quads split along their shorter diagonal.
    // Faces that name a vertex the mesh does not have are left out; gives how many.
    static int buildTriangleIndices(const ON_Mesh& mesh, MeshArray<int>& indices);

    // Calls f with every record sent so far, under the shared lock (f must not export).
    void forEachMaterialRecord(const std::function<void(const MaterialRecord&)>& f) const;

private:
    class SyncMaterialConverter;

    void reportMappingChannels(const CRhinoObject& object) const;
    // Both sendMesh forms; xform null sends the mesh as it is.
    void sendMeshTransformed(const CRhinoObject& object, ON_MeshWrapper& wrapper, const CRhRdkMaterial* material,
                             const ON_Xform* xform);
    // (u, -v) per vertex of the mesh that is then sent.
    MeshArray<float> computeUVs(const CRhinoObject& object, ON_MeshWrapper& wrapper, const CRhRdkMaterial* material);
    MeshArray<float> computeUVsOnCopy(const CRhinoObject& object, const ON_Mesh& source,
                                      const CRhRdkMaterial* material, std::shared_ptr<ON_Mesh>& copy);
    MeshArray<float> computeUVsInPlace(const CRhinoObject& object, ON_Mesh& copy, const CRhRdkMaterial* material);
    // (u, v) per vertex by the diffuse texture's projection; editable gives the mesh that takes
    // coordinates computed from a mapping.
    MeshArray<float> projectedCoordinates(const CRhinoObject& object, const ON_Mesh& mesh,
                                          const CRhRdkMaterial* material,
                                          const std::function<ON_Mesh&()>& editable);
    void addIndexTriangles(const CRhinoObject& object, const ON_Mesh& mesh, const CRhRdkMaterial* material,
                           const MeshArray<float>& positions, const MeshArray<float>& normals,
                           const MeshArray<float>& uv);

    // Guards the two containers below and keyOwners; never held while a record is built.
    mutable SRWLOCK materialLock;
    std::map<ON_UUID, std::unique_ptr<MaterialRecord>> materialRecords;
    std::set<ON_UUID> exportedMaterials;
    void* session;
    CRhinoDoc* doc;
    std::unique_ptr<Q7RhinoMtlHelper> defaultMaterialSource;
    std::unique_ptr<SyncMaterialConverter> converter;
    // Which material each key was last sent for: two materials with one name and the same first
    // four id characters share a key, and the renderer keeps only the later.
    std::map<std::wstring, ON_UUID> keyOwners;
};
