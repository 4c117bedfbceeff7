/*
 * Turns each document event callback into a Notification appended to a vector in arrival order, so
 * a test can compare the text lines or inspect copied arguments. Every callback goes through
 * record(), which builds the "slot details" line, keeps the document pointer and its initialising
 * state, and returns the new entry. The callback then fills in its own fields: object pointers, a
 * numeric code, a table index, or copies of old and new settings. The constructor registers and
 * enables the watcher and the destructor unregisters it, so entries only accrue while it lives.
 * ViewModifiedRecorder registers itself the same way for view-modified events.
 */
#include "RecordingWatcher.h"

#include <fmt/format.h>


namespace {

// Narrows the wide text through ON_String so names can sit in the std::string lines.
std::string utf8(const ON_wString& text) { return ON_String(text).str(); }

// A null view gives "-", so a callback without a view records e.g. "OnSetActiveView -", as the
// SetActiveView none case expects.
std::string viewName(const CRhinoView* view) { return view ? utf8(view->ActiveViewport().Name()) : "-"; }

} // namespace

// Uses the attribute name when set; otherwise prints the first three id fields in upper-case hex.
// For example Data1 0x1A2B, Data2 0x3C and Data3 0x4D give "00001A2B-003C-004D". Data4 is left
// out, so ids differing only there print alike.
std::string objectName(const CRhinoObject& object)
{
    const ON_wString& name = object.Attributes().m_name;
    if (!name.IsEmpty())
        return utf8(name);
    const ON_UUID id = object.Id();
    return fmt::format("{:08X}-{:04X}-{:04X}", id.Data1, id.Data2, id.Data3);
}

// Recording starts at construction, so a fixture member also records the build's notifications;
// DocumentTest::built clears them.
RecordingWatcher::RecordingWatcher()
{
    Register();
    Enable(true);
}

// Undoes the constructor's Register so no further events reach this object once it is gone.
RecordingWatcher::~RecordingWatcher() { UnRegister(); }

// Copies only the text of each entry, in order, for comparison with ElementsAre.
std::vector<std::string> RecordingWatcher::lines() const
{
    std::vector<std::string> out;
    for (const Notification& n : m_notifications)
        out.push_back(n.line);
    return out;
}

// With empty details the line is the slot alone, e.g. "OnNewDocument"; otherwise the slot, a space
// and the details, e.g. "OnAddObject box". The returned reference points into m_notifications and
// is only valid until the next record call may reallocate the vector, so callers fill it in at
// once.
Notification& RecordingWatcher::record(const std::string& slot, CRhinoDoc* doc, const std::string& details)
{
    Notification& n = m_notifications.emplace_back();
    n.slot = slot;
    n.line = details.empty() ? slot : slot + " " + details;
    n.doc = doc;
    // The null check covers callbacks without a document, such as app settings or a missing view;
    // initializing then stays false.
    n.initializing = doc && doc->IsInitializing();
    return n;
}

void RecordingWatcher::OnCloseDocument(CRhinoDoc& doc) { record("OnCloseDocument", &doc, ""); }
void RecordingWatcher::OnNewDocument(CRhinoDoc& doc) { record("OnNewDocument", &doc, ""); }
void RecordingWatcher::OnBeginOpenDocument(CRhinoDoc& doc, const wchar_t*, BOOL, BOOL)
{
    record("OnBeginOpenDocument", &doc, "");
}
void RecordingWatcher::OnEndOpenDocument(CRhinoDoc& doc, const wchar_t*, BOOL, BOOL)
{
    record("OnEndOpenDocument", &doc, "");
}
void RecordingWatcher::OnActiveDocumentChanged(CRhinoDoc* doc)
{
    // With no active document the detail is "-", giving "OnActiveDocumentChanged -".
    record("OnActiveDocumentChanged", doc, doc ? "" : "-");
}
void RecordingWatcher::OnBeginSaveDocument(CRhinoDoc& doc, const wchar_t*, BOOL)
{
    record("OnBeginSaveDocument", &doc, "");
}
void RecordingWatcher::OnEndSaveDocument(CRhinoDoc& doc, const wchar_t*, BOOL) { record("OnEndSaveDocument", &doc, ""); }
void RecordingWatcher::OnDocumentPropertiesChanged(CRhinoDoc& doc) { record("OnDocumentPropertiesChanged", &doc, ""); }
void RecordingWatcher::OnAppSettingsChanged(const CRhinoAppSettings&) { record("OnAppSettingsChanged", nullptr, ""); }
void RecordingWatcher::OnCreateView(CRhinoView* view)
{
    // The document comes from the view when there is one, else it stays null.
    record("OnCreateView", view ? view->GetDocument() : nullptr, viewName(view));
}
void RecordingWatcher::OnSetActiveView(CRhinoView* view)
{
    record("OnSetActiveView", view ? view->GetDocument() : nullptr, viewName(view));
}

void RecordingWatcher::OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context)
{
    // The English command name is the detail, so the line reads e.g. "OnBeginCommand Move".
    record("OnBeginCommand", context.Document(), utf8(const_cast<CRhinoCommand&>(command).EnglishCommandName()));
}

void RecordingWatcher::OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext& context,
                                    CRhinoCommand::result result)
{
    // The line carries the name and the numeric result; the tests expect "OnEndCommand Move 0" on
    // success and 3 when a command is refused.
    Notification& n = record("OnEndCommand", context.Document(),
                             fmt::format("{} {}", utf8(const_cast<CRhinoCommand&>(command).EnglishCommandName()),
                                         int(result)));
    n.code = result;
}

void RecordingWatcher::OnAddObject(CRhinoDoc& doc, CRhinoObject& object)
{
    // Only the pointer is kept, not a copy, so it is meaningful only while the object exists.
    record("OnAddObject", &doc, objectName(object)).object = &object;
}
void RecordingWatcher::OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object)
{
    record("OnDeleteObject", &doc, objectName(object)).object = &object;
}
void RecordingWatcher::OnReplaceObject(CRhinoDoc& doc, CRhinoObject& oldObject, CRhinoObject& newObject)
{
    // Both names are printed; a move keeps the name, hence "OnReplaceObject box box".
    Notification& n = record("OnReplaceObject", &doc, objectName(oldObject) + " " + objectName(newObject));
    n.object = &oldObject;
    n.newObject = &newObject;
}
void RecordingWatcher::OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object)
{
    record("OnUnDeleteObject", &doc, objectName(object)).object = &object;
}
void RecordingWatcher::OnPurgeObject(CRhinoDoc& doc, CRhinoObject& object)
{
    record("OnPurgeObject", &doc, objectName(object)).object = &object;
}
void RecordingWatcher::OnSelectObject(CRhinoDoc& doc, const CRhinoObject& object)
{
    record("OnSelectObject", &doc, objectName(object)).object = &object;
}
void RecordingWatcher::OnDeselectObject(CRhinoDoc& doc, const CRhinoObject& object)
{
    record("OnDeselectObject", &doc, objectName(object)).object = &object;
}
void RecordingWatcher::OnDeselectAllObjects(CRhinoDoc& doc, int count)
{
    // The count goes both into the line and into code.
    record("OnDeselectAllObjects", &doc, std::to_string(count)).code = count;
}

void RecordingWatcher::OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                                const CRhinoObjectAttributes& oldAttributes)
{
    // The old attributes arrive by reference that lives only for the call, so they are copied.
    // Their address is kept too, so a test can check which record was passed. newAttributes is
    // what the object holds during the callback.
    Notification& n = record("OnModifyObjectAttributes", &doc, objectName(object));
    n.object = &object;
    n.oldAttributes = oldAttributes;
    n.oldAttributesAddress = &oldAttributes;
    n.newAttributes = object.Attributes();
}

void RecordingWatcher::OnUpdateObjectMesh(CRhinoDoc& doc, CRhinoObject& object, ON::mesh_type meshType)
{
    // The mesh type is printed as an integer, e.g. "OnUpdateObjectMesh box 2" for the analysis
    // mesh in the tests.
    Notification& n = record("OnUpdateObjectMesh", &doc, objectName(object) + " " + std::to_string(int(meshType)));
    n.object = &object;
    n.code = meshType;
}

namespace {

// Shared by the table events. Event 3 at index 1 with old settings gives "3 1 old"; event 0 at
// index 2 without them gives "0 2 -".
std::string tableDetails(int code, int index, const void* old)
{
    return fmt::format("{} {} {}", code, index, old ? "old" : "-");
}

} // namespace

void RecordingWatcher::LayerTableEvent(layer_event event, const CRhinoLayerTable& table, int layerIndex,
                                       const ON_Layer* oldSettings)
{
    Notification& n = record("LayerTableEvent", &table.Document(), tableDetails(event, layerIndex, oldSettings));
    n.code = event;
    n.index = layerIndex;
    // Old settings are copied only when the table passes them.
    if (oldSettings)
        n.oldLayer = *oldSettings;
    // Only the layer event also reads the entry's state at callback time; a negative index leaves
    // newLayer unset.
    if (layerIndex >= 0)
        n.newLayer = table[layerIndex];
}

void RecordingWatcher::InstanceDefinitionTableEvent(idef_event event, const CRhinoInstanceDefinitionTable& table,
                                                    int index, const ON_InstanceDefinition* oldSettings)
{
    Notification& n =
        record("InstanceDefinitionTableEvent", &table.Document(), tableDetails(event, index, oldSettings));
    n.code = event;
    n.index = index;
    if (oldSettings)
        n.oldDefinition = *oldSettings;
}

void RecordingWatcher::LightTableEvent(light_event event, const CRhinoLightTable& table, int index,
                                       const ON_Light* oldSettings)
{
    Notification& n = record("LightTableEvent", &table.Document(), tableDetails(event, index, oldSettings));
    n.code = event;
    n.index = index;
    if (oldSettings)
        n.oldLight = *oldSettings;
}

void RecordingWatcher::MaterialTableEvent(material_event event, const CRhinoMaterialTable& table, int index,
                                          const ON_Material* oldSettings)
{
    Notification& n = record("MaterialTableEvent", &table.Document(), tableDetails(event, index, oldSettings));
    n.code = event;
    n.index = index;
    if (oldSettings)
        n.oldMaterial = *oldSettings;
}

void RecordingWatcher::TextureMappingTableEvent(texture_mapping_event event, const CRhinoTextureMappingTable& table,
                                                int index, const ON_TextureMapping* oldSettings)
{
    Notification& n =
        record("TextureMappingTableEvent", &table.Document(), tableDetails(event, index, oldSettings));
    n.code = event;
    n.index = index;
    if (oldSettings)
        n.oldMapping = *oldSettings;
}

void RecordingWatcher::GroupTableEvent(group_event event, const CRhinoGroupTable& table, int index,
                                       const ON_Group* oldSettings)
{
    Notification& n = record("GroupTableEvent", &table.Document(), tableDetails(event, index, oldSettings));
    n.code = event;
    n.index = index;
    if (oldSettings)
        n.oldGroup = *oldSettings;
}

// Registers and enables at construction like the watcher; each Notify then appends the view it was
// given.
ViewModifiedRecorder::ViewModifiedRecorder() : CRhinoOnViewModifiedEvent(ON_nil_uuid)
{
    Register();
    Enable(true);
}
