// The stand-in's way into the private state of documents, objects and table entries. Only the
// sources of the document stand-in include this header.
#pragma once

#include <mutex>
#include <shared_mutex>

#include "rhinoSdkDoc.h"
#include "rhinoSdkGroup.h"
#include "rhinoSdkInstanceDefinition.h"
#include "rhinoSdkLayer.h"
#include "rhinoSdkLight.h"
#include "rhinoSdkObject.h"
#include "rhinoSdkView.h"

namespace rhinohost {

// Static accessors that each hand out a private member of a document, table, entry, object or
// view. The inline ones take no lock, so callers hold lock(doc) around the object order and id
// map: shared to read them and unique to change them.
class DocumentAccess {
public:
    // Documents.
    static std::shared_mutex& lock(const CRhinoDoc& doc) { return doc.m_lock; }
    // The order that iterators and deselectAll snapshot; storeObject leaves block definition
    // members out of it.
    static std::vector<CRhinoObject*>& objectOrder(CRhinoDoc& doc) { return doc.m_objectOrder; }
    static const std::vector<CRhinoObject*>& objectOrder(const CRhinoDoc& doc) { return doc.m_objectOrder; }
    // Changes of the object order, with the document's lock held for writing.
    static void appendToOrder(CRhinoDoc& doc, CRhinoObject& object);
    static void replaceInOrder(CRhinoDoc& doc, const CRhinoObject& old, CRhinoObject& replacement);
    // purgeObject calls this together with erasing the id map entry.
    static void removeFromOrder(CRhinoDoc& doc, const CRhinoObject& object);
    // Maps each id to its current object; replaceObject repoints an entry and purgeObject erases
    // it, which is how checkObject tells current objects from outdated ones.
    static std::unordered_map<ON_UUID, CRhinoObject*>& objectsById(CRhinoDoc& doc) { return doc.m_objectsById; }
    static const std::unordered_map<ON_UUID, CRhinoObject*>& objectsById(const CRhinoDoc& doc)
    {
        return doc.m_objectsById;
    }
    // purgeObject and replaceObject take objects out of the order and id map but never out of this
    // store, so references readers hold stay valid.
    static std::vector<std::unique_ptr<CRhinoObject>>& objectStore(CRhinoDoc& doc) { return doc.m_objects; }
    // Keeps the object for the document's lifetime and notes the definition it references.
    static void store(CRhinoDoc& doc, std::unique_ptr<CRhinoObject> object);
    // True once a stored object has referenced the definition; checkNoCycle skips its search when
    // this is false.
    static bool mayBeReferenced(const CRhinoDoc& doc, const ON_UUID& definitionId)
    {
        return doc.m_referencedDefinitions.count(definitionId) != 0;
    }
    // Atomic, so setInitializing stores it without the document lock.
    static std::atomic<bool>& initializing(CRhinoDoc& doc) { return doc.m_initializing; }
    static void setPathName(CRhinoDoc& doc, const std::wstring& path);
    static void setModelUnits(CRhinoDoc& doc, const ON_UnitSystem& units);
    static ON_3dmObjectAttributes& defaultAttributes(CRhinoDoc& doc) { return doc.m_defaultAttributes; }
    static std::vector<std::unique_ptr<CRhinoView>>& views(CRhinoDoc& doc) { return doc.m_views; }
    static CRhinoView*& activeView(CRhinoDoc& doc) { return doc.m_activeView; }
    static std::vector<std::unique_ptr<ON_3dmView>>& namedViews(CRhinoDoc& doc)
    {
        return doc.m_properties.m_namedViews;
    }
    static std::vector<int>& layerManagerSelection(CRhinoDoc& doc) { return doc.m_layerManagerSelection; }
    static bool& layerManagerVisible(CRhinoDoc& doc) { return doc.m_layerManagerVisible; }

    // Tables.
    static rhinohost::TableSlots<CRhinoLayer>& layers(CRhinoDoc& doc) { return doc.m_layer_table.m_layers; }
    // Atomic index, so it can be read and set without the document lock.
    static std::atomic<int>& currentLayer(CRhinoDoc& doc) { return doc.m_layer_table.m_currentLayerIndex; }
    static rhinohost::TableSlots<CRhinoGroup>& groups(CRhinoDoc& doc) { return doc.m_group_table.m_groups; }
    static rhinohost::TableSlots<CRhinoInstanceDefinition>& definitions(CRhinoDoc& doc)
    {
        return doc.m_instance_definition_table.m_definitions;
    }
    static rhinohost::TableSlots<CRhinoMaterial>& materials(CRhinoDoc& doc)
    {
        return doc.m_material_table.m_materials;
    }
    static rhinohost::TableSlots<CRhinoTextureMapping>& mappings(CRhinoDoc& doc)
    {
        return doc.m_texture_mapping_table.m_mappings;
    }
    static rhinohost::TableSlots<CRhinoLight>& lights(CRhinoDoc& doc) { return doc.m_light_table.m_lights; }

    // Table entries.
    static void setTable(CRhinoLayer& layer, const CRhinoLayerTable* table) { layer.m_table = table; }
    static void setReference(CRhinoLayer& layer, bool reference) { layer.m_reference = reference; }
    static void setDocument(CRhinoGroup& group, CRhinoDoc* doc) { group.m_doc = doc; }
    static void setDocument(CRhinoInstanceDefinition& definition, CRhinoDoc* doc) { definition.m_doc = doc; }
    static void setLightIndex(CRhinoLight& light, int index) { light.m_lightIndex = index; }
    // Mutable access to the light's record; modifyAttributes renames a duplicate through it before
    // calling replaceLight.
    static ON_Light& lightRecord(CRhinoLight& light) { return light.m_light; }

    // Objects.
    static void setDocument(CRhinoObject& object, CRhinoDoc* doc) { object.m_doc = doc; }
    // Publishes a new attributes record; the old one stays alive with the object.
    static void setAttributes(CRhinoObject& object, const ON_3dmObjectAttributes& attributes);
    // Deletion can be reversed by undeleteObject, but purging is one-way: nothing here clears
    // m_purged, and checkObject refuses purged objects.
    static void setDeleted(CRhinoObject& object, bool deleted) { object.m_deleted.store(deleted); }
    static void setPurged(CRhinoObject& object) { object.m_purged.store(true); }
    static bool isPurged(const CRhinoObject& object) { return object.m_purged.load(); }
    // Zero means not selected; deletion, purging and replacement store 0 here, and deselectAll
    // exchanges it with 0 to count what it cleared.
    static std::atomic<int>& selection(CRhinoObject& object) { return object.m_selection; }
    static int selection(const CRhinoObject& object) { return object.m_selection.load(); }
    static void setReference(CRhinoObject& object, bool reference) { object.m_reference = reference; }
    static void setInstanceDefinitionGeometry(CRhinoObject& object, bool member)
    {
        object.m_instanceDefinitionGeometry = member;
    }
    // The caller owns the returned object; transformObject and modifyAttributes change such a
    // duplicate and swap it in, leaving the original as it was.
    static CRhinoObject* duplicate(const CRhinoObject& object) { return object.DuplicateRhinoObject(); }
    // A false result makes transformObject refuse before anything in the document changes.
    static bool transform(CRhinoObject& object, const ON_Xform& xform) { return object.TransformGeometry(xform); }
    static unsigned int& meshableTypes(CRhinoObject& object) { return object.m_meshableTypes; }
    static unsigned int& creatableTypes(CRhinoObject& object) { return object.m_creatableTypes; }
    // Meshes are shared pointers to const, so a reader holding one keeps it alive after the object
    // drops or replaces it.
    static std::shared_ptr<const ON_Mesh>& surfaceMesh(CRhinoObject& object) { return object.m_surfaceMesh; }
    static unsigned int meshableTypes(const CRhinoObject& object) { return object.m_meshableTypes; }
    static unsigned int creatableTypes(const CRhinoObject& object) { return object.m_creatableTypes; }
    // Returns the pointer by value, so the caller holds its own reference to the mesh.
    static std::shared_ptr<const ON_Mesh> surfaceMesh(const CRhinoObject& object) { return object.m_surfaceMesh; }
    static std::vector<std::shared_ptr<const ON_Mesh>>& surfacePieces(CRhinoObject& object)
    {
        return object.m_surfacePieces;
    }
    static const std::vector<std::shared_ptr<const ON_Mesh>>& surfacePieces(const CRhinoObject& object)
    {
        return object.m_surfacePieces;
    }
    // Bits of the mesh types the object has meshes of.
    static unsigned int presentMeshTypes(const CRhinoObject& object);
    // Sets which types have meshes: kept ones stay, new ones are made from the surface, dropped
    // ones are retired (readers may still hold them).
    static void setPresentMeshTypes(CRhinoObject& object, unsigned int types);
    static void setCustomRenderMeshes(CRhinoObject& object, bool provider,
                                      std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> meshes)
    {
        object.m_hasCustomRenderMeshes = provider;
        object.m_customRenderMeshes = std::move(meshes);
    }
    static bool hasCustomRenderMeshes(const CRhinoObject& object) { return object.m_hasCustomRenderMeshes; }
    static std::shared_ptr<const RhRdk::CustomRenderMeshes::IRenderMeshes> customRenderMeshes(
        const CRhinoObject& object)
    {
        return object.m_customRenderMeshes;
    }

    // Views.
    static ON_Viewport& viewport(CRhinoView& view) { return view.m_viewport.m_vp; }
    static ON_wString& viewportName(CRhinoView& view) { return view.m_viewport.m_name; }
    static void setDocument(CRhinoView& view, CRhinoDoc* doc) { view.m_doc = doc; }

    // Meter.
    static int& meterLower(CRhinoDoc& doc) { return doc.m_meterLower; }
    static int& meterUpper(CRhinoDoc& doc) { return doc.m_meterUpper; }
    static int& meterPosition(CRhinoDoc& doc) { return doc.m_meterPosition; }
    static bool& meterRunning(CRhinoDoc& doc) { return doc.m_meterRunning; }
};

struct MeterStep;
// Adds to the meter record and shows the step through the meter sink.
void recordMeterStep(const CRhinoDoc& doc, const MeterStep& step);

// Registry of open documents by serial number (FromRuntimeSerialNumber).
void registerDocument(CRhinoDoc& doc);
void unregisterDocument(const CRhinoDoc& doc);

} // namespace rhinohost
