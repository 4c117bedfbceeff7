// Document and application notifications. Rhino calls the slots of every registered and enabled
// watcher on the user-interface thread, in registration order, after the change is made.
#pragma once

#include "opennurbs.h"
#include "rhinoSdkCommand.h"
#include "windows.h"

class CRhinoApp;
class CRhinoAppSettings;
class CRhinoDoc;
class CRhinoGroupTable;
class CRhinoInstanceDefinitionTable;
class CRhinoLayerTable;
class CRhinoLightTable;
class CRhinoMaterialTable;
class CRhinoObject;
class CRhinoObjectAttributes;
class CRhinoTextureMappingTable;
class CRhinoView;
class ON_Group;
class ON_InstanceDefinition;
class ON_Layer;
class ON_Light;
class ON_Material;
class ON_TextureMapping;

class CRhinoEventWatcher {
public:
    // Codes of the table events. Sorting reports index -1 and no old settings; "current" reports
    // the entry that became current and no old settings.
    enum layer_event { layer_added, layer_deleted, layer_undeleted, layer_modified, layer_sorted, layer_current };
    enum idef_event { idef_added, idef_deleted, idef_undeleted, idef_modified, idef_sorted };
    enum light_event { light_added, light_deleted, light_undeleted, light_modified, light_sorted };
    enum material_event {
        material_added,
        material_deleted,
        material_undeleted,
        material_modified,
        material_sorted,
        material_current
    };
    enum texture_mapping_event {
        texture_mapping_added,
        texture_mapping_deleted,
        texture_mapping_undeleted,
        texture_mapping_modified,
        texture_mapping_sorted,
        texture_mapping_current
    };
    enum group_event { group_added, group_deleted, group_undeleted, group_modified, group_sorted };

    CRhinoEventWatcher() = default;
    // A watcher may be destroyed while registered: it unhooks itself.
    virtual ~CRhinoEventWatcher();
    CRhinoEventWatcher(const CRhinoEventWatcher&) = delete;
    CRhinoEventWatcher& operator=(const CRhinoEventWatcher&) = delete;

    void Register();
    void UnRegister();
    void Enable(bool enable);
    bool IsRegistered() const { return m_registered; }
    bool IsEnabled() const { return m_enabled; }

    virtual void OnEnableEventWatcher(bool enabled) {}
    virtual void OnInitRhino(CRhinoApp& app) {}
    virtual void OnCloseRhino(CRhinoApp& app) {}

    virtual void OnCloseDocument(CRhinoDoc& doc) {}
    virtual void OnNewDocument(CRhinoDoc& doc) {}
    // The document reports IsInitializing() from before OnBeginOpenDocument until after
    // OnEndOpenDocument; the table and object events of the file's content come in between.
    virtual void OnBeginOpenDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL merge, BOOL reference) {}
    virtual void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL merge, BOOL reference) {}
    virtual void OnActiveDocumentChanged(CRhinoDoc* doc) {}
    virtual void OnBeginSaveDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL exportSelected) {}
    virtual void OnEndSaveDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL exportSelected) {}
    virtual void OnDocumentPropertiesChanged(CRhinoDoc& doc) {}
    virtual void OnUnitsChangedWithScaling(CRhinoDoc& doc, double scale) {}
    virtual void OnAppSettingsChanged(const CRhinoAppSettings& settings) {}

    virtual void OnCreateView(CRhinoView* view) {}
    virtual void OnDestroyView(CRhinoView* view) {}
    // view is null when no view is active any more.
    virtual void OnSetActiveView(CRhinoView* view) {}
    virtual void OnRenameView(CRhinoView* view) {}

    virtual void OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context) {}
    virtual void OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext& context,
                              CRhinoCommand::result result)
    {
    }

    virtual void OnAddObject(CRhinoDoc& doc, CRhinoObject& object) {}
    virtual void OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) {}
    // Followed by OnDeleteObject(oldObject) and OnAddObject(newObject); both carry the same id.
    virtual void OnReplaceObject(CRhinoDoc& doc, CRhinoObject& oldObject, CRhinoObject& newObject) {}
    virtual void OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) {}
    virtual void OnPurgeObject(CRhinoDoc& doc, CRhinoObject& object) {}
    virtual void OnSelectObject(CRhinoDoc& doc, const CRhinoObject& object) {}
    virtual void OnSelectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects) {}
    virtual void OnDeselectObject(CRhinoDoc& doc, const CRhinoObject& object) {}
    virtual void OnDeselectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects) {}
    virtual void OnDeselectAllObjects(CRhinoDoc& doc, int count) {}
    // oldAttributes is a separate record: the object already carries the new attributes.
    virtual void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                          const CRhinoObjectAttributes& oldAttributes)
    {
    }
    virtual void OnUpdateObjectMesh(CRhinoDoc& doc, CRhinoObject& object, ON::mesh_type meshType) {}
    virtual void OnObjectReplaced(CRhinoDoc& doc, const ON_UUID& objectId) {}

    // The tables lead to their document. oldSettings is a copy of the entry before a change or a
    // deletion, and null otherwise.
    virtual void LayerTableEvent(layer_event event, const CRhinoLayerTable& table, int layerIndex,
                                 const ON_Layer* oldSettings)
    {
    }
    virtual bool DeleteLayerCheck(const CRhinoLayerTable& table, int layerIndex) { return true; }
    virtual void InstanceDefinitionTableEvent(idef_event event, const CRhinoInstanceDefinitionTable& table,
                                              int index, const ON_InstanceDefinition* oldSettings)
    {
    }
    virtual void LightTableEvent(light_event event, const CRhinoLightTable& table, int index,
                                 const ON_Light* oldSettings)
    {
    }
    virtual void MaterialTableEvent(material_event event, const CRhinoMaterialTable& table, int index,
                                    const ON_Material* oldSettings)
    {
    }
    virtual void TextureMappingTableEvent(texture_mapping_event event, const CRhinoTextureMappingTable& table,
                                          int index, const ON_TextureMapping* oldSettings)
    {
    }
    virtual void GroupTableEvent(group_event event, const CRhinoGroupTable& table, int index,
                                 const ON_Group* oldSettings)
    {
    }
    virtual void LinetypeTableEvent(int event, CRhinoDoc& doc, int index) {}
    virtual void AliasTableEvent(int event, int index) {}
    virtual void DimStyleTableEvent(int event, CRhinoDoc& doc, int index) {}
    virtual void HatchPatternTableEvent(int event, CRhinoDoc& doc, int index) {}
    virtual void OnDocumentUserStringChanged(CRhinoDoc& doc, const wchar_t* key) {}
    virtual void Event(const ON_UUID& eventId, CRhinoDoc* doc) {}

private:
    bool m_registered = false;
    bool m_enabled = false;
};
