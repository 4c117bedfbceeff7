// A document event watcher that records every notification in order, with copies of the
// arguments a test checks: old settings, the object's attributes at the time, the document's
// initialising state. Registered and enabled while it lives. User-interface thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rhinoSdk.h"

struct Notification {
    std::string slot;
    // "slot subject code index old|-": see RecordingWatcher.cpp for each slot's form.
    std::string line;
    int code = -1;
    int index = -1;
    CRhinoDoc* doc = nullptr;
    const CRhinoObject* object = nullptr;
    const CRhinoObject* newObject = nullptr;
    bool initializing = false;
    // OnModifyObjectAttributes: the old record passed in (and its address), and the object's
    // attributes during the call.
    std::optional<ON_3dmObjectAttributes> oldAttributes;
    const ON_3dmObjectAttributes* oldAttributesAddress = nullptr;
    std::optional<ON_3dmObjectAttributes> newAttributes;
    std::optional<ON_Layer> oldLayer;
    std::optional<ON_Layer> newLayer;
    std::optional<ON_InstanceDefinition> oldDefinition;
    std::optional<ON_Group> oldGroup;
    std::optional<ON_Material> oldMaterial;
    std::optional<ON_TextureMapping> oldMapping;
    std::optional<ON_Light> oldLight;
};

class RecordingWatcher : public CRhinoEventWatcher {
public:
    RecordingWatcher();
    ~RecordingWatcher() override;

    const std::vector<Notification>& all() const { return m_notifications; }
    std::vector<std::string> lines() const;
    void clear() { m_notifications.clear(); }

    void OnCloseDocument(CRhinoDoc& doc) override;
    void OnNewDocument(CRhinoDoc& doc) override;
    void OnBeginOpenDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL merge, BOOL reference) override;
    void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL merge, BOOL reference) override;
    void OnActiveDocumentChanged(CRhinoDoc* doc) override;
    void OnBeginSaveDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL exportSelected) override;
    void OnEndSaveDocument(CRhinoDoc& doc, const wchar_t* filename, BOOL exportSelected) override;
    void OnDocumentPropertiesChanged(CRhinoDoc& doc) override;
    void OnAppSettingsChanged(const CRhinoAppSettings& settings) override;
    void OnCreateView(CRhinoView* view) override;
    void OnSetActiveView(CRhinoView* view) override;
    void OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context) override;
    void OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext& context,
                      CRhinoCommand::result result) override;
    void OnAddObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnReplaceObject(CRhinoDoc& doc, CRhinoObject& oldObject, CRhinoObject& newObject) override;
    void OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnPurgeObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnSelectObject(CRhinoDoc& doc, const CRhinoObject& object) override;
    void OnDeselectObject(CRhinoDoc& doc, const CRhinoObject& object) override;
    void OnDeselectAllObjects(CRhinoDoc& doc, int count) override;
    void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                  const CRhinoObjectAttributes& oldAttributes) override;
    void OnUpdateObjectMesh(CRhinoDoc& doc, CRhinoObject& object, ON::mesh_type meshType) override;
    void LayerTableEvent(layer_event event, const CRhinoLayerTable& table, int layerIndex,
                         const ON_Layer* oldSettings) override;
    void InstanceDefinitionTableEvent(idef_event event, const CRhinoInstanceDefinitionTable& table, int index,
                                      const ON_InstanceDefinition* oldSettings) override;
    void LightTableEvent(light_event event, const CRhinoLightTable& table, int index,
                         const ON_Light* oldSettings) override;
    void MaterialTableEvent(material_event event, const CRhinoMaterialTable& table, int index,
                            const ON_Material* oldSettings) override;
    void TextureMappingTableEvent(texture_mapping_event event, const CRhinoTextureMappingTable& table, int index,
                                  const ON_TextureMapping* oldSettings) override;
    void GroupTableEvent(group_event event, const CRhinoGroupTable& table, int index,
                         const ON_Group* oldSettings) override;

private:
    Notification& record(const std::string& slot, CRhinoDoc* doc, const std::string& details);

    std::vector<Notification> m_notifications;
};

// Counts the view-modified notifications and keeps the views they named.
class ViewModifiedRecorder : public CRhinoOnViewModifiedEvent {
public:
    ViewModifiedRecorder();
    void Notify(const CParameters& params) override { views.push_back(params.m_view); }
    std::vector<CRhinoView*> views;
};

// The name of an object for the recorded lines: its attributes' name, or its id.
std::string objectName(const CRhinoObject& object);
