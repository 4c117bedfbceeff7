// Edits of a document the way Rhino's commands make them, each followed by its notifications in
// one fixed order (docs/document-format.md lists them):
//   add object             OnAddObject
//   delete / undelete      OnDeleteObject / OnUnDeleteObject
//   purge                  OnPurgeObject (the object is gone: FromId no longer finds it)
//   replace, transform     OnReplaceObject(old, new), OnDeleteObject(old), OnAddObject(new); same id
//   attributes             OnModifyObjectAttributes(object, copy of the old attributes)
//   mesh update            OnUpdateObjectMesh(object, mesh type)
//   select / deselect      OnSelectObject / OnDeselectObject / OnDeselectAllObjects
//   layer, group, material, texture mapping, light table
//                          <Table>Event(code, table, index, copy of the old entry or null)
//   block definition       add, delete, undelete, sort: InstanceDefinitionTableEvent only;
//                          a change of its members: OnDeleteObject / OnAddObject for each changed
//                          or new member, then InstanceDefinitionTableEvent(idef_modified)
//   light (geometry, on/off, move) LightTableEvent(light_modified, old light)
//   render material        MaterialTableEvent(material_modified, old entry) for each material-table
//                          entry linked to it, in table order
//   units, default attributes, named views   OnDocumentPropertiesChanged
//   views                  OnCreateView; OnSetActiveView(view or null); a camera change calls
//                          every CRhinoOnViewModifiedEvent
// An edit that cannot be made throws EditError before anything changed. User-interface thread only.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RhRdkMaterial.h"
#include "rhinoHost/ObjectSetup.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkInstanceObject.h"
#include "rhinoSdkLight.h"

class CRhinoView;

namespace rhinohost {

class EditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NewObject {
    std::unique_ptr<CRhinoObject> object;
    ON_3dmObjectAttributes attributes;
};

class DocumentEditor {
public:
    explicit DocumentEditor(CRhinoDoc& doc) : m_doc(doc) {}

    CRhinoDoc& document() const { return m_doc; }

    // Document settings.
    void setInitializing(bool initializing);
    void setPathName(const std::wstring& path);
    void setModelUnits(const ON_UnitSystem& units);
    void setDefaultObjectAttributes(const ON_3dmObjectAttributes& attributes);

    // Objects. A nil id in the attributes gets a new id; an id the document knows is refused.
    CRhinoObject& addObject(std::unique_ptr<CRhinoObject> object, const ON_3dmObjectAttributes& attributes);
    void deleteObject(const CRhinoObject& object);
    void undeleteObject(const CRhinoObject& object);
    void purgeObject(const CRhinoObject& object);
    // The replacement keeps the id; a light or a block-definition member is replaced as one.
    CRhinoObject& replaceObject(const CRhinoObject& object, std::unique_ptr<CRhinoObject> replacement);
    CRhinoObject& transformObject(const CRhinoObject& object, const ON_Xform& xform);
    // The object's id cannot change.
    void modifyAttributes(const CRhinoObject& object, const ON_3dmObjectAttributes& attributes);
    // Drops the object's meshes of that type (it makes them again when asked) and notifies.
    void updateObjectMesh(const CRhinoObject& object, ON::mesh_type meshType);
    void select(const CRhinoObject& object, Selection selection);
    void deselectAll();

    // Layers. A layer's parent must be an existing layer and not the layer or its descendant.
    int addLayer(const ON_Layer& layer, bool reference = false);
    void modifyLayer(int layerIndex, const ON_Layer& layer);
    // Refused for the current layer and for a layer with objects or undeleted sub-layers.
    void deleteLayer(int layerIndex);
    void undeleteLayer(int layerIndex);
    // New sort indices: order lists layer indices in their new layer-manager order.
    void sortLayers(const std::vector<int>& order);
    void setCurrentLayer(int layerIndex);
    // -1 for a hidden layer manager window.
    void setLayerManagerSelection(const std::vector<int>& layerIndices);
    void setLayerManagerVisible(bool visible);

    // Groups. Deleting a group leaves its members' attributes as they are.
    int addGroup(const ON_Group& group);
    void modifyGroup(int groupIndex, const ON_Group& group);
    void deleteGroup(int groupIndex);
    void undeleteGroup(int groupIndex);

    // Block definitions. Members are added with the definition (no object notifications). A block
    // reference may name a definition the table does not hold (yet): it then has none. A member
    // reference must not lead back to the definition it is a member of.
    int addInstanceDefinition(const ON_InstanceDefinition& definition, std::vector<NewObject> members);
    // Name, description, hidden state; the members stay.
    void modifyInstanceDefinition(int index, const ON_InstanceDefinition& definition);
    CRhinoObject& addInstanceDefinitionMember(int index, std::unique_ptr<CRhinoObject> object,
                                              const ON_3dmObjectAttributes& attributes);
    void removeInstanceDefinitionMember(const CRhinoObject& member);
    // Refused while a document object or another definition's member references it.
    void deleteInstanceDefinition(int index);
    void undeleteInstanceDefinition(int index);
    void sortInstanceDefinitions();

    // Materials and texture mappings.
    int addMaterial(const ON_Material& material);
    void modifyMaterial(int materialIndex, const ON_Material& material);
    // Puts material in place of the render material with its instance id in the document's
    // material list (readers that hold the old one keep it), then renews every material-table
    // entry linked to that instance id from the new material, in table order, each followed by
    // its MaterialTableEvent. The entries keep their ids and names.
    void modifyRenderMaterial(std::shared_ptr<CRhRdkMaterial> material);
    int addTextureMapping(const ON_TextureMapping& mapping);
    void modifyTextureMapping(int index, const ON_TextureMapping& mapping);
    void deleteTextureMapping(int index);
    void undeleteTextureMapping(int index);

    // Lights: their table events stand for the object notifications. The light record takes the
    // object's id and name.
    CRhinoLight& addLight(const ON_Light& light, const ON_3dmObjectAttributes& attributes);
    void modifyLight(const CRhinoLight& light, const ON_Light& settings);

    // Views and named views.
    CRhinoView& addView(const wchar_t* name, const ON_Viewport& viewport);
    void setActiveView(CRhinoView* view);
    void setViewport(CRhinoView& view, const ON_Viewport& viewport);
    void addNamedView(const ON_3dmView& view);

private:
    void checkAttributes(const ON_3dmObjectAttributes& attributes) const;
    void checkObject(const CRhinoObject& object) const;
    // A member that references a definition must not lead back to the definition containing it.
    void checkNoCycle(const ON_UUID& containerId, const CRhinoObject& member) const;
    // Gives a new object its id, document and flags and stores it: in the object list for a
    // document object, only by id for a block-definition member. Refuses an id in use.
    CRhinoObject& storeObject(std::unique_ptr<CRhinoObject> object, const ON_3dmObjectAttributes& attributes,
                              bool definitionMember);
    CRhinoObject& replaceMember(const CRhinoObject& member, std::unique_ptr<CRhinoObject> replacement);
    CRhinoLight& replaceLight(const CRhinoLight& light, std::unique_ptr<CRhinoLight> replacement);

    CRhinoDoc& m_doc;
};

} // namespace rhinohost
