/*
 * Base document object: it holds a surface tessellation with optional pieces, three cached mesh
 * slots (render, analysis, preview), and its attributes. Attributes are replaced by appending a
 * new record to m_attributeRecords and publishing its pointer atomically. Slots are guarded by
 * m_meshMutex; their meshes are shared, built from the tessellation on demand, and replaced rather
 * than edited. The DocumentAccess functions at the end maintain the document's object list, its
 * order vector with a position map, and which slots are filled.
 */
#include "rhinoSdkObject.h"

#include "DocumentAccess.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoHost/ObjectSetup.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdkLayerTable.h"

namespace {

constexpr int kSlotCount = 3;
// The order matches meshSlot: 0 render, 1 analysis, 2 preview.
const ON::mesh_type kSlotTypes[kSlotCount] = {ON::render_mesh, ON::analysis_mesh, ON::preview_mesh};

} // namespace

CRhinoObject::CRhinoObject()
{
    m_attributeRecords.push_back(std::make_unique<CRhinoObjectAttributes>());
    m_attributes.store(m_attributeRecords.back().get());
}

// The copy gets its own attribute record, and its slots share the other object's mesh pointers,
// copied while holding the other object's mutex.
CRhinoObject::CRhinoObject(const CRhinoObject& other)
    : m_meshableTypes(other.m_meshableTypes),
      m_creatableTypes(other.m_creatableTypes),
      m_surfaceMesh(other.m_surfaceMesh),
      m_surfacePieces(other.m_surfacePieces),
      m_deleted(other.IsDeleted()),
      m_selection(other.m_selection.load()),
      m_reference(other.m_reference),
      m_instanceDefinitionGeometry(other.m_instanceDefinitionGeometry),
      m_renderMeshParameters(other.m_renderMeshParameters),
      m_hasCustomRenderMeshes(other.m_hasCustomRenderMeshes),
      m_customRenderMeshes(other.m_customRenderMeshes)
{
    m_attributeRecords.push_back(std::make_unique<CRhinoObjectAttributes>(other.Attributes()));
    m_attributes.store(m_attributeRecords.back().get());
    std::lock_guard lock(other.m_meshMutex);
    for (int i = 0; i < kSlotCount; ++i)
        m_meshes[i] = other.m_meshes[i];
}

CRhinoObject::~CRhinoObject() = default;

const CRhinoObject* CRhinoObject::FromId(unsigned int docSerialNumber, const ON_UUID& id)
{
    const CRhinoDoc* doc = CRhinoDoc::FromRuntimeSerialNumber(docSerialNumber);
    // An unknown document serial number gives nullptr.
    return doc ? doc->LookupObject(id) : nullptr;
}

const CRhinoLayer& CRhinoObject::ObjectLayer() const
{
    static const CRhinoLayer noLayer;
    // An object outside any document reports a shared empty layer.
    return m_doc ? m_doc->m_layer_table[Attributes().m_layer_index] : noLayer;
}

bool CRhinoObject::IsHidden() const
{
    const CRhinoObjectAttributes& attributes = Attributes();
    return !attributes.IsVisible() || attributes.Mode() == ON::hidden_object;
}

bool CRhinoObject::IsVisible() const { return !IsDeleted() && !IsHidden(); }

// A hidden object counts as neither locked nor normal.
bool CRhinoObject::IsLocked() const { return !IsHidden() && Attributes().Mode() == ON::locked_object; }

bool CRhinoObject::IsNormal() const { return !IsHidden() && !IsLocked(); }

bool CRhinoObject::IsActiveInDocument() const { return m_doc && !IsDeleted() && !m_purged.load(); }

// State 1 is selected, state 2 counts only when checkSubObjects is true, and any other state
// reports 0.
int CRhinoObject::IsSelected(bool checkSubObjects) const
{
    switch (m_selection.load()) {
    case 1: return 1;
    case 2: return checkSubObjects ? 1 : 0;
    default: return 0;
    }
}

int CRhinoObject::meshSlot(ON::mesh_type meshType)
{
    switch (meshType) {
    case ON::default_mesh:
    // default_mesh shares the render slot; any_mesh and every other type map to -1.
    case ON::render_mesh: return 0;
    case ON::analysis_mesh: return 1;
    case ON::preview_mesh: return 2;
    default: return -1;
    }
}

bool CRhinoObject::IsMeshable(ON::mesh_type meshType) const
{
    if (meshType == ON::any_mesh)
        return (m_meshableTypes & rhinohost::allMeshTypes) != 0;
    const int slot = meshSlot(meshType);
    return slot >= 0 && (m_meshableTypes & rhinohost::meshTypeBit(kSlotTypes[slot])) != 0;
}

int CRhinoObject::GetMeshes(ON::mesh_type meshType, ON_SimpleArray<const ON_Mesh*>& meshes) const
{
    std::lock_guard lock(m_meshMutex);
    int slot = meshSlot(meshType);
    // any_mesh reads the first filled slot in the order render, analysis, preview.
    if (meshType == ON::any_mesh) {
        slot = -1;
        for (int i = 0; i < kSlotCount && slot < 0; ++i)
            if (!m_meshes[i].empty())
                slot = i;
    }
    if (slot < 0)
        return 0;
    for (const auto& mesh : m_meshes[slot])
        meshes.Append(mesh.get());
    // The count is that slot's size; the appended pointers stay owned by the slot's shared
    // pointers.
    return static_cast<int>(m_meshes[slot].size());
}

int CRhinoObject::CreateMeshes(ON::mesh_type meshType, const ON_MeshParameters& parameters, bool) const
{
    const int slot = meshSlot(meshType);
    if (slot < 0)
        return 0;
    std::lock_guard lock(m_meshMutex);
    // A filled slot is returned as is, whatever parameters are given.
    if (!m_meshes[slot].empty())
        return static_cast<int>(m_meshes[slot].size());
    // Types not marked creatable yield 0 and leave the slot empty.
    if (!(m_creatableTypes & rhinohost::meshTypeBit(kSlotTypes[slot])))
        return 0;
    m_meshes[slot] = makeMeshes(kSlotTypes[slot], parameters);
    return static_cast<int>(m_meshes[slot].size());
}

std::vector<std::shared_ptr<const ON_Mesh>> CRhinoObject::makeMeshes(ON::mesh_type meshType,
                                                                     const ON_MeshParameters& parameters) const
{
    // Surface pieces, when present, take precedence over the whole tessellation; meshType and
    // parameters then have no effect.
    if (!m_surfacePieces.empty())
        return m_surfacePieces;
    std::vector<std::shared_ptr<const ON_Mesh>> meshes;
    if (auto mesh = MakeMesh(meshType, parameters))
        meshes.push_back(std::move(mesh));
    return meshes;
}

std::shared_ptr<const ON_Mesh> CRhinoObject::MakeMesh(ON::mesh_type, const ON_MeshParameters&) const
{
    // Meshes are never edited in place: the tessellation itself serves as the mesh.
    return m_surfaceMesh;
}

bool CRhinoObject::TransformGeometry(const ON_Xform& xform)
{
    // With no tessellation there is nothing to move, and the call succeeds.
    if (!m_surfaceMesh)
        return true;
    // Moved copies replace the meshes, so meshes already handed out keep their old geometry.
    auto moved = std::make_shared<ON_Mesh>(*m_surfaceMesh);
    if (!moved->Transform(xform))
        return false;
    m_surfaceMesh = std::move(moved);
    for (auto& piece : m_surfacePieces) {
        auto movedPiece = std::make_shared<ON_Mesh>(*piece);
        if (!movedPiece->Transform(xform))
            return false;
        piece = std::move(movedPiece);
    }
    // Only a copy not yet in any document is transformed: no reader holds its meshes.
    std::lock_guard lock(m_meshMutex);
    // Only filled slots are rebuilt, so they show the moved tessellation.
    for (int i = 0; i < kSlotCount; ++i)
        if (!m_meshes[i].empty())
            m_meshes[i] = makeMeshes(kSlotTypes[i], m_renderMeshParameters);
    return true;
}

void CRhinoObject::SetSurfaceTessellation(const ON_Mesh& tessellation)
{
    m_surfaceMesh = std::make_shared<const ON_Mesh>(tessellation);
    // After a tessellation is set, every mesh type counts as meshable and creatable.
    m_meshableTypes = rhinohost::allMeshTypes;
    m_creatableTypes = rhinohost::allMeshTypes;
}

ON_BoundingBox CRhinoObject::SurfaceBoundingBox() const
{
    return m_surfaceMesh ? m_surfaceMesh->BoundingBox() : ON_BoundingBox();
}

bool CRhinoObject::HasCustomRenderMeshes(ON::mesh_type meshType, const ON_Viewport*, unsigned int, const ON_UUID*,
                                         const CDisplayPipelineAttributes*) const
{
    rhinohost::requireVersionMember("CRhinoObject::HasCustomRenderMeshes", 8, rhinohost::kLatestVersion);
    return rhinohost::providesRenderMeshes(*this, meshType);
}

std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> CRhinoObject::RenderMeshes(
    ON::mesh_type meshType, const ON_Viewport*, const CRhRdkObjectAncestry&, unsigned int, const ON_UUID*,
    const CDisplayPipelineAttributes*, std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes>) const
{
    rhinohost::requireVersionMember("CRhinoObject::RenderMeshes", 8, rhinohost::kLatestVersion);
    return rhinohost::providedRenderMeshes(*this, meshType);
}

namespace rhinohost {

bool providesRenderMeshes(const CRhinoObject& object, ON::mesh_type meshType)
{
    // Only the render, any and default types can have custom meshes.
    const bool renderType =
        meshType == ON::render_mesh || meshType == ON::any_mesh || meshType == ON::default_mesh;
    return renderType && DocumentAccess::hasCustomRenderMeshes(object);
}

std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> providedRenderMeshes(const CRhinoObject& object,
                                                                                     ON::mesh_type meshType)
{
    // Without custom meshes for the type, nullptr is returned.
    return providesRenderMeshes(object, meshType) ? DocumentAccess::customRenderMeshes(object) : nullptr;
}

} // namespace rhinohost

namespace rhinohost {

void DocumentAccess::store(CRhinoDoc& doc, std::unique_ptr<CRhinoObject> object)
{
    // A reference's definition id is recorded before ownership moves into the object list; placing
    // the object in the draw order is a separate call.
    if (const auto* reference = CRhinoInstanceObject::Cast(object.get()))
        doc.m_referencedDefinitions.insert(reference->InstanceDefinitionId());
    doc.m_objects.push_back(std::move(object));
}

void DocumentAccess::appendToOrder(CRhinoDoc& doc, CRhinoObject& object)
{
    // m_orderPositions maps each object to its index in m_objectOrder, and the three order
    // functions keep both in step.
    doc.m_orderPositions[&object] = doc.m_objectOrder.size();
    doc.m_objectOrder.push_back(&object);
}

void DocumentAccess::replaceInOrder(CRhinoDoc& doc, const CRhinoObject& old, CRhinoObject& replacement)
{
    const auto found = doc.m_orderPositions.find(&old);
    // An object not in the order is ignored.
    if (found == doc.m_orderPositions.end())
        return;
    const size_t position = found->second;
    doc.m_orderPositions.erase(found);
    doc.m_objectOrder[position] = &replacement;
    // The replacement takes the old object's position, and the old entry leaves the map.
    doc.m_orderPositions[&replacement] = position;
}

void DocumentAccess::removeFromOrder(CRhinoDoc& doc, const CRhinoObject& object)
{
    const auto found = doc.m_orderPositions.find(&object);
    if (found == doc.m_orderPositions.end())
        return;
    const size_t position = found->second;
    doc.m_orderPositions.erase(found);
    auto& order = doc.m_objectOrder;
    // Example: removing A from [A, B, C] renumbers B to 0 and C to 1; the cost grows with the
    // number of objects after it.
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(position));
    // The objects after it move up by one.
    for (size_t i = position; i < order.size(); ++i)
        doc.m_orderPositions[order[i]] = i;
}

void DocumentAccess::setAttributes(CRhinoObject& object, const ON_3dmObjectAttributes& attributes)
{
    object.m_attributeRecords.push_back(std::make_unique<CRhinoObjectAttributes>(attributes));
    // The release store means a reader loading the pointer with acquire ordering sees the record
    // fully built. Earlier records stay in m_attributeRecords.
    object.m_attributes.store(object.m_attributeRecords.back().get(), std::memory_order_release);
}

unsigned int DocumentAccess::presentMeshTypes(const CRhinoObject& object)
{
    std::lock_guard lock(object.m_meshMutex);
    unsigned int types = 0;
    for (int i = 0; i < kSlotCount; ++i)
        if (!object.m_meshes[i].empty())
            types |= meshTypeBit(kSlotTypes[i]);
    // The result has one bit set for each filled slot.
    return types;
}

void DocumentAccess::setPresentMeshTypes(CRhinoObject& object, unsigned int types)
{
    std::lock_guard lock(object.m_meshMutex);
    for (int i = 0; i < kSlotCount; ++i) {
        const bool wanted = (types & meshTypeBit(kSlotTypes[i])) != 0;
        if (wanted && object.m_meshes[i].empty()) {
            // Wanted slots that are already filled are left alone.
            object.m_meshes[i] = object.makeMeshes(kSlotTypes[i], object.m_renderMeshParameters);
        } else if (!wanted && !object.m_meshes[i].empty()) {
            // Unwanted meshes move to m_retiredMeshes instead of being freed, so pointers already
            // handed out by GetMeshes still point at live meshes.
            for (auto& mesh : object.m_meshes[i])
                object.m_retiredMeshes.push_back(std::move(mesh));
            object.m_meshes[i].clear();
        }
    }
}

} // namespace rhinohost
