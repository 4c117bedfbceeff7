// A Rhino document: its objects, tables, views, units and properties.
//
// Thread safety: documents are edited on the user-interface thread only. The reading members
// (objects and table entries, attributes, units, path, default attributes, LookupObject) may be
// called from any thread while the user-interface thread edits: the document never frees an
// object or table entry it handed out before the document itself is destroyed. Views, named
// views and the status-bar meter belong to the user-interface thread.
#pragma once

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "opennurbs.h"
#include "opennurbs_3dm_attributes.h"
#include "opennurbs_unit_system.h"
#include "rhinoSdkDocProperties.h"
#include "rhinoSdkGroupTable.h"
#include "rhinoSdkInstanceDefinitionTable.h"
#include "rhinoSdkLayerTable.h"
#include "rhinoSdkLightTable.h"
#include "rhinoSdkMaterialTable.h"
#include "rhinoSdkTextureMappingTable.h"

class CRhinoObject;
class CRhinoView;

class CRhinoDoc {
private:
    // Guards the object lists and the tables' slots; declared first, as the tables use it.
    mutable std::shared_mutex m_lock;

public:
    CRhinoDoc();
    virtual ~CRhinoDoc();
    CRhinoDoc(const CRhinoDoc&) = delete;
    CRhinoDoc& operator=(const CRhinoDoc&) = delete;

    unsigned int RuntimeSerialNumber() const { return m_serialNumber; }
    // Null when no open document has that number.
    static CRhinoDoc* FromRuntimeSerialNumber(unsigned int serialNumber);

    // Full path of the document's file; empty while it has never been saved.
    const wchar_t* GetPathName() const { return m_pathName.load(std::memory_order_acquire)->Array(); }
    void SetPathName(const wchar_t* path);

    const ON_UnitSystem& ModelUnits() const { return *m_modelUnits.load(std::memory_order_acquire); }
    // True while the document is being created or read from its file.
    bool IsInitializing() const { return m_initializing.load(std::memory_order_acquire); }
    // This Rhino has no undo: both are always false.
    bool UndoActive() const { return false; }
    bool RedoActive() const { return false; }

    // A copy of the attributes new objects get (reference objects on reference layers use them).
    void GetDefaultObjectAttributes(ON_3dmObjectAttributes& attributes) const;

    // Any object of the document with that id: block-definition members and lights included,
    // deleted ones included; null when there is none (or it was purged).
    const CRhinoObject* LookupObject(const ON_UUID& id) const;
    // The document's objects on the layer: normal, locked and hidden ones, reference objects
    // included; not deleted ones, not block-definition members, not lights. Document order.
    int LookupObject(const CRhinoLayer& layer, ON_SimpleArray<CRhinoObject*>& objects) const;
    // The same objects, those that use the material: their material comes from the object with
    // that index, or from their layer (or parent, for an object outside any block) and the
    // layer's render material has that index.
    int LookupObject(const CRhinoMaterial& material, ON_SimpleArray<CRhinoObject*>& objects) const;

    // Null when the document has no active view.
    CRhinoView* ActiveView() const { return m_activeView; }
    int GetViewList(ON_SimpleArray<CRhinoView*>& views) const;

    CRhinoDocProperties& Properties() { return m_properties; }
    const CRhinoDocProperties& Properties() const { return m_properties; }

    // The status-bar progress meter; user-interface thread only. Start returns 1; Pos returns the
    // new position (absolute, or moved by position when absolute is false).
    int StatusBarProgressMeterStart(int lowerLimit, int upperLimit, const wchar_t* label = nullptr,
                                    bool embedLabel = true, bool showPercent = true);
    int StatusBarProgressMeterPos(int position, bool absolute = true);
    void StatusBarProgressMeterEnd();

    CRhinoLayerTable m_layer_table;
    CRhinoGroupTable m_group_table;
    CRhinoInstanceDefinitionTable m_instance_definition_table;
    CRhinoLightTable m_light_table;
    CRhinoMaterialTable m_material_table;
    CRhinoTextureMappingTable m_texture_mapping_table;

private:
    friend class rhinohost::DocumentAccess;

    const unsigned int m_serialNumber;
    std::atomic<const ON_wString*> m_pathName;
    std::atomic<const ON_UnitSystem*> m_modelUnits;
    std::atomic<bool> m_initializing{false};
    ON_3dmObjectAttributes m_defaultAttributes;
    // Every path and unit record the document had: readers may still hold an older one.
    std::vector<std::unique_ptr<ON_wString>> m_pathNames;
    std::vector<std::unique_ptr<ON_UnitSystem>> m_unitSystems;

    // Objects of the document's object table (not lights) in the order they were added; a
    // replaced object takes the place of the one it replaced. Guarded by m_lock.
    std::vector<CRhinoObject*> m_objectOrder;
    // Where each object of m_objectOrder stands, so that replacing one (every move, every edit)
    // does not search the whole table. Guarded by m_lock.
    std::unordered_map<const CRhinoObject*, size_t> m_orderPositions;
    // The current object of every id: objects, block-definition members and lights; deleted
    // ones too. Guarded by m_lock.
    std::unordered_map<ON_UUID, CRhinoObject*> m_objectsById;
    // Every object the document ever held (lights live in the light table's records); touched by
    // the user-interface thread only.
    std::vector<std::unique_ptr<CRhinoObject>> m_objects;
    // Ids of the block definitions that any of m_objects references (replaced and deleted
    // references too), so that a definition nothing names needs no search for a cycle; touched by
    // the user-interface thread only.
    std::unordered_set<ON_UUID> m_referencedDefinitions;

    std::vector<std::unique_ptr<CRhinoView>> m_views;
    CRhinoView* m_activeView = nullptr;
    CRhinoDocProperties m_properties;

    // The layer manager's selection of layer indices, and whether its window is visible.
    std::vector<int> m_layerManagerSelection;
    bool m_layerManagerVisible = true;

    int m_meterLower = 0;
    int m_meterUpper = 0;
    int m_meterPosition = 0;
    bool m_meterRunning = false;
};
