// The plug-in's listener on Rhino's document events. It turns every event that can change what
// the renderer shows into marks in the change set (objects to send again, block definitions,
// changed render materials), writes a log line for each event it handles, and ends the
// continuous-sync session when a document closes. It never talks to the renderer and never
// builds geometry: the batch exporter does that from the change set.
//
// The sync controller owns it, registers and enables it for its whole life. Whether it records is
// decided by the change set alone: the batch exporter attaches one when continuous sync starts
// and takes it away when sync stops. Events of a document that is still being opened record
// nothing.
//
// User-interface thread only; nothing is locked.
#pragma once

#include <set>

#include "rhinoSdk.h"
#include "rhinoSdkEventWatcher.h"

class ChangeSet;

class Q7RhEventWatcher : public CRhinoEventWatcher {
public:
    Q7RhEventWatcher() = default;
    // Unregistering is the owner's task.
    ~Q7RhEventWatcher() override = default;

    // Null switches recording off. Not owned.
    void setChangeSet(ChangeSet* changeSet) { changes = changeSet; }

    void OnCloseDocument(CRhinoDoc& doc) override;
    void OnNewDocument(CRhinoDoc& doc) override;
    void OnBeginOpenDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL merge, BOOL reference) override;
    void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL merge, BOOL reference) override;
    void OnDocumentPropertiesChanged(CRhinoDoc& doc) override;
    void OnAppSettingsChanged(const CRhinoAppSettings& settings) override;
    void OnSetActiveView(CRhinoView* view) override;
    void OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context) override;
    void OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext& context,
                      CRhinoCommand::result result) override;

    void OnAddObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnReplaceObject(CRhinoDoc& doc, CRhinoObject& oldObject, CRhinoObject& newObject) override;
    void OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnPurgeObject(CRhinoDoc& doc, CRhinoObject& object) override;
    // Selection changes nothing the renderer shows.
    void OnSelectObject(CRhinoDoc&, const CRhinoObject&) override {}
    void OnSelectObjects(CRhinoDoc&, const ON_SimpleArray<const CRhinoObject*>&) override {}
    void OnDeselectObject(CRhinoDoc&, const CRhinoObject&) override {}
    void OnDeselectObjects(CRhinoDoc&, const ON_SimpleArray<const CRhinoObject*>&) override {}
    void OnDeselectAllObjects(CRhinoDoc&, int) override {}
    void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                  const CRhinoObjectAttributes& oldAttributes) override;
    void OnUpdateObjectMesh(CRhinoDoc& doc, CRhinoObject& object, ON::mesh_type meshType) override;

    void LayerTableEvent(layer_event event, const CRhinoLayerTable& table, int layerIndex,
                         const ON_Layer* oldSettings) override;
    void InstanceDefinitionTableEvent(idef_event event, const CRhinoInstanceDefinitionTable& table, int index,
                                      const ON_InstanceDefinition* oldSettings) override;
    // Lights are sent on request, not recorded.
    void LightTableEvent(light_event, const CRhinoLightTable&, int, const ON_Light*) override {}
    void MaterialTableEvent(material_event event, const CRhinoMaterialTable& table, int index,
                            const ON_Material* oldSettings) override;
    void TextureMappingTableEvent(texture_mapping_event event, const CRhinoTextureMappingTable& table, int index,
                                  const ON_TextureMapping* oldSettings) override;
    void GroupTableEvent(group_event event, const CRhinoGroupTable& table, int index,
                         const ON_Group* oldSettings) override;
    void OnDocumentUserStringChanged(CRhinoDoc&, const wchar_t*) override {}

private:
    // The guarded handlers do nothing at all while nothing is recorded or while the document is
    // still being opened.
    bool recording(const CRhinoDoc& doc) const { return changes && !doc.IsInitializing(); }
    bool attributesChangeRendering(const CRhinoDoc& doc, const ON_3dmObjectAttributes& oldAttributes,
                                   const ON_3dmObjectAttributes& newAttributes) const;
    void reportStatistics();

    ChangeSet* changes = nullptr;
    // Material-table indices modified since the last command ended: an object keeping such an
    // index has a changed material all the same.
    std::set<int> commandMaterials;
};
