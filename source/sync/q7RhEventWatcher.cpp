/*
 * Turns host document events into marks on the sync change set, so the next sync rebuilds only
 * what changed. Each object and table handler first asks recording(doc) and logs the event; it may
 * then mark objects or instance definitions in changes. commandMaterials links two handlers:
 * MaterialTableEvent records each modified material index, and attributesChangeRendering reads it
 * to catch an unchanged index whose material changed, until OnEndCommand empties it. Document
 * close reports usage statistics from the live session and then stops the sync controller.
 */
#include "q7RhEventWatcher.h"

#include <fmt/format.h>
#include <vector>

#include "ChangeSet.h"
#include "RhRdkFunctions.h"
#include "analytics/Q7ReporterPair.h"
#include "cmdImplement.h"
#include "common/q7TextConversion.h"
#include "logging/q7Logging.h"
#include "logging/q7RhinoLogFormatters.h"
#include "lights.h"
#include "meshable.h"
#include "opennurbs_archive_buffer.h"
#include "opennurbs_buffer.h"
#include "opennurbs_curve_piping.h"
#include "opennurbs_displacement.h"
#include "opennurbs_edge_softening.h"
#include "opennurbs_shut_lining.h"
#include "opennurbs_thickening.h"
#include "q7RhExporterBatch.h"
#include "syncStatistics.h"

namespace {

// A null text gives an empty string instead of a conversion.
std::string utf8Text(const wchar_t* text) { return text ? utf8FromWide(text) : std::string(); }

// The command names are the host's; its accessor is not const.
std::string englishName(const CRhinoCommand& command)
{
    return utf8Text(const_cast<CRhinoCommand&>(command).EnglishCommandName());
}

#if Q7_RHINO_VERSION >= 8
// A render-mesh modifier changed when either side carries one and the two serialise differently:
// only the written settings tell whether the render mesh comes out differently.
template <typename Modifier>
bool modifierChanged(const ON_3dmObjectAttributes& oldAttributes, const ON_3dmObjectAttributes& newAttributes)
{
    // Both attribute records are asked for the same user-data id; equal pointers, including both
    // null, mean no change without serialising. Otherwise each present side is written into its
    // own buffer, an absent side leaves its buffer empty, and the byte comparison decides. A
    // modifier that was added or removed therefore counts as a change whenever its written form is
    // not empty.
    const Modifier* before = Modifier::Cast(oldAttributes.GetUserData(Modifier::Uuid()));
    const Modifier* after = Modifier::Cast(newAttributes.GetUserData(Modifier::Uuid()));
    if (before == after)
        return false;
    ON_Buffer beforeBytes;
    ON_Buffer afterBytes;
    if (before) {
        ON_BinaryArchiveBuffer archive(ON::archive_mode::write, &beforeBytes);
        before->Write(archive);
    }
    if (after) {
        ON_BinaryArchiveBuffer archive(ON::archive_mode::write, &afterBytes);
        after->Write(archive);
    }
    return ON_Buffer::Compare(beforeBytes, afterBytes) != 0;
}

bool anyModifierChanged(const ON_3dmObjectAttributes& oldAttributes, const ON_3dmObjectAttributes& newAttributes)
{
    // The || chain stops at the first modifier found changed.
    return modifierChanged<ON_EdgeSofteningUserData>(oldAttributes, newAttributes) ||
           modifierChanged<ON_DisplacementUserData>(oldAttributes, newAttributes) ||
           modifierChanged<ON_CurvePipingUserData>(oldAttributes, newAttributes) ||
           modifierChanged<ON_ShutLiningUserData>(oldAttributes, newAttributes) ||
           modifierChanged<ON_ThickeningUserData>(oldAttributes, newAttributes);
}
#endif

bool layerShownInModel(const CRhinoDoc& doc, int layerIndex) { return doc.m_layer_table[layerIndex].ModelIsVisible(); }

// Looks through every mapping reference, whatever render application it belongs to, and every
// channel in each, for the mapping id.
bool usesMapping(const CRhinoObject& object, const ON_UUID& mappingId)
{
    const ON_SimpleArray<ON_MappingRef>& refs = object.Attributes().m_rendering_attributes.m_mappings;
    for (int i = 0; i < refs.Count(); ++i) {
        const ON_SimpleArray<ON_MappingChannel>& channels = refs[i].m_mapping_channels;
        for (int j = 0; j < channels.Count(); ++j)
            if (channels[j].m_mapping_id == mappingId)
                return true;
    }
    return false;
}

} // namespace

void Q7RhEventWatcher::OnCloseDocument(CRhinoDoc&)
{
    Q7_LOG_INFO("** EVENT: Close Document **\n");
    // The statistics read the session, so they go before the stop that destroys it.
    reportStatistics();
    syncControllerInstance().stop();
}

void Q7RhEventWatcher::OnNewDocument(CRhinoDoc&) { Q7_LOG_INFO("** EVENT: New Document **\n"); }

void Q7RhEventWatcher::OnBeginOpenDocument(CRhinoDoc&, const wchar_t* filename, BOOL, BOOL)
{
    Q7_LOG_INFO("filename:{}", utf8Text(filename));
}

void Q7RhEventWatcher::OnEndOpenDocument(CRhinoDoc&, const wchar_t* filename, BOOL, BOOL)
{
    Q7_LOG_INFO("filename:{}", utf8Text(filename));
}

void Q7RhEventWatcher::OnDocumentPropertiesChanged(CRhinoDoc&)
{
    Q7_LOG_INFO("** EVENT: Document Properties Changed **\n");
}

void Q7RhEventWatcher::OnAppSettingsChanged(const CRhinoAppSettings&)
{
    Q7_LOG_INFO("** EVENT: Application Settings Changed **\n");
}

void Q7RhEventWatcher::OnSetActiveView(CRhinoView* view)
{
    // Logs only; nothing is marked for a view change here.
    if (!view)
        return;
    const CRhinoViewport& viewport = view->ActiveViewport();
    const ON_Viewport& vp = viewport.VP();
    Q7_LOG_INFO("{} Position:{},Target:{},Up:{}", viewport.Name(), vp.CameraLocation(), vp.TargetPoint(),
                vp.CameraUp());
}

void Q7RhEventWatcher::OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext&)
{
    Q7_LOG_INFO("{}", englishName(command));
}

void Q7RhEventWatcher::OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext&,
                                    CRhinoCommand::result result)
{
    // Emptied first, so the set holds exactly the materials modified by the command in progress.
    commandMaterials.clear();
    Q7_LOG_INFO("{} {}", englishName(command), result);
    // Flushed at each command's end so the log is complete up to the last finished command; with
    // no default logger there is no flush.
    if (auto* logger = spdlog::default_logger_raw())
        logger->flush();
}

void Q7RhEventWatcher::OnAddObject(CRhinoDoc& doc, CRhinoObject& object)
{
    if (!recording(doc))
        return;
    Q7_LOG_INFO("{}", object);
    // Objects that are not meshable are logged but never reach the change set.
    if (isMeshable(object))
        changes->markObject(object);
}

void Q7RhEventWatcher::OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object)
{
    if (!recording(doc))
        return;
    Q7_LOG_INFO("{}", object);
    if (isMeshable(object))
        changes->markObject(object);
}

void Q7RhEventWatcher::OnReplaceObject(CRhinoDoc& doc, CRhinoObject& oldObject, CRhinoObject& newObject)
{
    if (!recording(doc))
        return;
    // The delete and add that follow a replacement carry the change.
    Q7_LOG_INFO("UndoActive:{},RedoActive:{} oldObj:{} newObj:{}", doc.UndoActive(), doc.RedoActive(), oldObject,
                newObject);
}

void Q7RhEventWatcher::OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object)
{
    if (!recording(doc))
        return;
    Q7_LOG_INFO("{}", object);
    if (isMeshable(object))
        changes->markObject(object);
}

void Q7RhEventWatcher::OnPurgeObject(CRhinoDoc& doc, CRhinoObject& object)
{
    if (!recording(doc))
        return;
    Q7_LOG_INFO("{}", object);
    // Whatever the renderer holds of it must go, meshable or not.
    changes->markObject(object);
}

void Q7RhEventWatcher::OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                                const CRhinoObjectAttributes& oldAttributes)
{
    if (!recording(doc))
        return;
    const CRhinoObjectAttributes& newAttributes = object.Attributes();
    Q7_LOG_INFO("Obj:{}\nnewAttrs:{}\noldAtts:{}", object, newAttributes, oldAttributes);
    // Only an attribute change that alters what the renderer shows marks the object; any other
    // change is only logged.
    if (attributesChangeRendering(doc, oldAttributes, newAttributes))
        changes->markObject(object);
}

// Example: an object that takes its material from its layer moves from layer 2 to layer 5. The
// source is unchanged and is not material_from_object, and the layer index differs, so the result
// is true. An object with material_from_object that moves between two shown layers passes the
// material checks and the shown check. It is marked only if its visibility, top group, space or
// mapping reference differ.
bool Q7RhEventWatcher::attributesChangeRendering(const CRhinoDoc& doc, const ON_3dmObjectAttributes& oldAttributes,
                                                 const ON_3dmObjectAttributes& newAttributes) const
{
#if Q7_RHINO_VERSION >= 8
    if (anyModifierChanged(oldAttributes, newAttributes))
        return true;
#else
    // Without a way to compare the render-mesh modifiers, every attribute change may alter the
    // render mesh.
    return true;
#endif

    // Reached only when built for version 8 or later, and only when no render-mesh modifier
    // changed.
    const ON::object_material_source source = newAttributes.MaterialSource();
    if (oldAttributes.MaterialSource() != source)
        return true;
    if (source == ON::material_from_object) {
        if (oldAttributes.m_material_index != newAttributes.m_material_index)
            return true;
        // The index stayed, but the material behind it was modified by this very command.
        if (commandMaterials.count(newAttributes.m_material_index))
            return true;
    } else if (oldAttributes.m_layer_index != newAttributes.m_layer_index) {
        // From the layer, or from a parent: a top-level object's parent material is its layer's.
        return true;
    }
    // A move between layers shown and not shown in the model changes whether the object is shown,
    // whatever its material source.
    if (oldAttributes.m_layer_index != newAttributes.m_layer_index &&
        layerShownInModel(doc, oldAttributes.m_layer_index) != layerShownInModel(doc, newAttributes.m_layer_index))
        return true;

    // Each of these compares values on the two records directly; the first difference gives true.
    if (oldAttributes.IsVisible() != newAttributes.IsVisible())
        return true;
    if (oldAttributes.TopGroup() != newAttributes.TopGroup())
        return true;
    if (oldAttributes.m_space != newAttributes.m_space)
        return true;
    // The two records are separate, so a mapping reference on either side counts as a change.
    const ON_UUID renderApp = RhinoApp().GetDefaultRenderApp();
    return oldAttributes.m_rendering_attributes.MappingRef(renderApp) !=
           newAttributes.m_rendering_attributes.MappingRef(renderApp);
}

// Marks on every mesh update, whatever the mesh type and without the meshable check that the add
// and delete handlers make.
void Q7RhEventWatcher::OnUpdateObjectMesh(CRhinoDoc& doc, CRhinoObject& object, ON::mesh_type meshType)
{
    if (!recording(doc))
        return;
    Q7_LOG_INFO("Obj:{},MeshType:{}", object.Id(), meshType);
    changes->markObject(object);
}

void Q7RhEventWatcher::LayerTableEvent(layer_event event, const CRhinoLayerTable& table, int layerIndex,
                                       const ON_Layer* oldSettings)
{
    CRhinoDoc& doc = table.Document();
    if (!recording(doc))
        return;
    Q7_LOG_INFO("EventType:{}", event);
    // Added, deleted and other layer events are only logged; a modification needs the old settings
    // and an index inside the table to compare against.
    if (event != layer_modified || !oldSettings || layerIndex < 0 || layerIndex >= table.LayerCount())
        return;
    const CRhinoLayer& layer = table[layerIndex];
    const bool materialChanged = layer.RenderMaterialIndex() != oldSettings->RenderMaterialIndex();
    const bool visibilityChanged = layer.IsVisible() != oldSettings->IsVisible();
#if Q7_RHINO_VERSION >= 8
    // What the renderer shows follows the layer's model visibility.
    const bool shownChanged = layer.ModelIsVisible() != oldSettings->ModelIsVisible();
#else
    // Before version 8, shownChanged is the same value as visibilityChanged, so a visibility
    // change also marks the layer's objects again.
    const bool shownChanged = visibilityChanged;
#endif
    if (!materialChanged && !visibilityChanged && !shownChanged)
        return;

    if (materialChanged || shownChanged) {
        ON_SimpleArray<CRhinoObject*> objects;
        doc.LookupObject(layer, objects);
        for (int i = 0; i < objects.Count(); ++i) {
            const CRhinoObject* object = objects[i];
            if (!object || !isMeshable(*object))
                continue;
            // Any source other than material_from_object counts as following the layer here,
            // parent sources included.
            const bool materialFromLayer = object->Attributes().MaterialSource() != ON::material_from_object;
            // Example: when the layer's render material changes, an object with
            // material_from_object is skipped and one taking its material from the layer is
            // marked. When the shown state changes, every meshable object on the layer is marked.
            if ((materialChanged && materialFromLayer) || shownChanged)
                changes->markObject(*object);
        }
    }
    // Block members are filtered by both visibilities of their layer, so any of the three
    // changes alters the definitions drawn from it.
    const CRhinoInstanceDefinitionTable& definitions = doc.m_instance_definition_table;
    for (int i = 0; i < definitions.InstanceDefinitionCount(); ++i) {
        const CRhinoInstanceDefinition* definition = definitions[i];
        // Only definitions that pass InUse(1) and use this layer are marked as modified.
        if (definition && definition->InUse(1) && definition->UsesLayer(layerIndex))
            changes->markDefinition(*definition, ChangeSet::kDefinitionModified);
    }
}

void Q7RhEventWatcher::InstanceDefinitionTableEvent(idef_event event, const CRhinoInstanceDefinitionTable& table,
                                                    int index, const ON_InstanceDefinition* oldSettings)
{
    if (!recording(table.Document()))
        return;
    Q7_LOG_INFO("EventType:{}", event);
    // table[index] is read before the switch and may be null; idef_deleted marks from oldSettings
    // and does not use the looked-up definition.
    const CRhinoInstanceDefinition* definition = table[index];
    switch (event) {
    case idef_added:
    case idef_undeleted:
        if (definition)
            changes->markDefinition(*definition, ChangeSet::kDefinitionAdded);
        break;
    case idef_deleted:
        if (oldSettings)
            changes->markDefinition(*oldSettings, ChangeSet::kDefinitionDeleted);
        break;
    case idef_modified:
        if (definition)
            changes->markDefinition(*definition, ChangeSet::kDefinitionModified);
        break;
    // Other definition events are logged and mark nothing.
    default:
        break;
    }
}

void Q7RhEventWatcher::MaterialTableEvent(material_event event, const CRhinoMaterialTable& table, int index,
                                          const ON_Material*)
{
    CRhinoDoc& doc = table.Document();
    if (!recording(doc))
        return;
    Q7_LOG_INFO("EventType:{}, MtlIndex:{}", event, index);
    // Only a modification of a material inside the table goes further; other events are logged
    // only.
    if (event != material_modified || index < 0 || index >= table.MaterialCount())
        return;
    const CRhinoMaterial& material = table[index];
    // Every user, meshable or not: a curve's material may reach the renderer through its block.
    ON_SimpleArray<CRhinoObject*> objects;
    doc.LookupObject(material, objects);
    for (int i = 0; i < objects.Count(); ++i)
        if (objects[i])
            changes->markObject(*objects[i]);
    // Recorded for attributesChangeRendering, which treats an attribute event on an object using
    // this index as a render change until the current command ends.
    commandMaterials.insert(index);
    // The render material's instance id, from RhRdkMaterialInstanceId, is queued in the change set
    // alongside the object marks.
    changes->addMaterial(RhRdkMaterialInstanceId(doc, material));
}

void Q7RhEventWatcher::TextureMappingTableEvent(texture_mapping_event event, const CRhinoTextureMappingTable& table,
                                                int index, const ON_TextureMapping*)
{
    CRhinoDoc& doc = table.Document();
    if (!recording(doc))
        return;
    Q7_LOG_INFO("EventType:{}", event);
    if (event != texture_mapping_modified || index < 0 || index >= table.TextureMappingCount())
        return;
    const ON_UUID mappingId = table[index].Id();
    // Hidden objects too: they keep their coordinates for when they are shown again.
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects, CRhinoObjectIterator::active_objects);
    // Every object the iterator yields that references the mapping in any of its channels is
    // marked.
    for (CRhinoObject* object = it.First(); object; object = it.Next())
        if (usesMapping(*object, mappingId))
            changes->markObject(*object);
    // Block members are not among the document's objects: their definitions are built again, and
    // with them every definition that nests them.
    const CRhinoInstanceDefinitionTable& definitions = doc.m_instance_definition_table;
    for (int i = 0; i < definitions.InstanceDefinitionCount(); ++i) {
        const CRhinoInstanceDefinition* definition = definitions[i];
        // Deleted definitions are skipped. A live one is marked once, at its first member that
        // uses the mapping, after which break leaves the member loop.
        if (!definition || definition->IsDeleted())
            continue;
        for (int j = 0; j < definition->ObjectCount(); ++j) {
            const CRhinoObject* member = definition->Object(j);
            if (member && usesMapping(*member, mappingId)) {
                changes->markDefinition(*definition, ChangeSet::kDefinitionModified);
                break;
            }
        }
    }
}

void Q7RhEventWatcher::GroupTableEvent(group_event event, const CRhinoGroupTable& table, int, const ON_Group*)
{
    if (!recording(table.Document()))
        return;
    // A change of an object's top group arrives as an attribute change.
    Q7_LOG_INFO("EventType: {}", event);
}

void Q7RhEventWatcher::reportStatistics()
{
    SyncController& controller = syncControllerInstance();
    const Q7RhExporterBatch* batch = controller.batchExporter();
    const SessionHandle session = controller.sessionHandle();
    // No report is made without a change set, a session and an enabled batch exporter.
    if (!changes || !session || !batch || !batch->isEnabled())
        return;

    // Both counts start at 0, and GetNodeStatics fills them through the pointers.
    unsigned int instances = 0;
    unsigned int meshes = 0;
    GetNodeStatics(session, &instances, &meshes);

    std::vector<std::string> mappingKinds;
    // Each texture mapping kind the batch recorded becomes its name from textureMappingName, in
    // the batch's order.
    for (const int kind : batch->textureMappingStatistics())
        mappingKinds.push_back(textureMappingName(kind));

    int lightCount = 0;
    std::vector<int> lightTypes;
    lightStatistics(lightCount, lightTypes);

    Q7ReporterPair reporter("statistics");
    reporter.addProperty("mesh_number", meshes);
    reporter.addProperty("instance_number", instances);
    reporter.addListProperty("material_uv_edit", mappingKinds);
    reporter.addListProperty("map_format", textureFileFormats(batch->textureFilePaths()));
    // The light count goes to the two reporters in two forms: formatted as text for ga, and as an
    // integer for sensor.
    reporter.ga.addProperty("light_number", fmt::format("{}", lightCount));
    reporter.sensor.addProperty("light_number", lightCount);
    reporter.addListProperty("dcclight_type", lightTypeNames(lightTypes));
    // material_uv_channel is a flag carried by the key alone: it is added with an empty value only
    // when the batch used more than one mapping channel.
    if (batch->usesMultipleMappingChannels())
        reporter.addProperty("material_uv_channel", "");
}
