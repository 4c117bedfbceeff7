/*
 * Finds, for an object and a material's diffuse render texture, the document texture mapping and
 * the object's mapping channel that go with it. searchMappingChannel reads the texture's channel
 * number and the object's rendering attributes for the default render application, then hands
 * candidate channels to knownMapping, which checks each against the document's mapping table.
 * firstKnownMapping is the fallback scan over the whole reference. The out parameters are written
 * only when a mapping is found, so on false they keep what the caller passed.
 */
#include "q7MappingChannel.h"

#include <stdexcept>

#include "RhRdkTexture.h"
#include "logging/q7LogFormatters.h"
#include "logging/q7Logging.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkObject.h"

namespace {

// The channel's mapping when the document's mapping table knows it.
bool knownMapping(const CRhinoDoc& doc, const ON_MappingChannel& candidate, CRhinoTextureMapping& mapping,
                  ON_MappingChannel& channel)
{
    const CRhinoTextureMappingTable& table = doc.m_texture_mapping_table;
    const int index = table.FindTextureMapping(candidate.m_mapping_id, true);
    if (index < 0)
        return false;
    mapping = table[index];
    channel = candidate;
    return true;
}

// The first channel of the reference, in order, whose mapping the document knows.
bool firstKnownMapping(const CRhinoDoc& doc, const ON_MappingRef& ref, CRhinoTextureMapping& mapping,
                       ON_MappingChannel& channel)
{
    for (int i = 0; i < ref.m_mapping_channels.Count(); ++i)
        if (knownMapping(doc, ref.m_mapping_channels[i], mapping, channel))
            return true;
    return false;
}

} // namespace

bool searchMappingChannel(const CRhinoObject& object, const CRhRdkMaterial* material, CRhinoTextureMapping& mapping,
                          ON_MappingChannel& channel)
{
    const CRhinoDoc* doc = object.Document();
    if (!doc)
        throw std::runtime_error("Object has not been attached to document!");
    const ON_UUID renderer = RhinoApp().GetDefaultRenderApp();

    if (!material)
        material = object.ObjectRdkMaterial(ON_COMPONENT_INDEX(), RhinoDefaultRendererId());
    if (!material) {
        Q7_LOG_WARN("Curious object without material. Id:{}", object.Id());
        return false;
    }
    const auto* texture =
        dynamic_cast<const CRhRdkTexture*>(material->GetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse));
    if (!texture)
        return false;

    // The channel number the texture asks for; it is matched against m_mapping_channel_id in the
    // reference below.
    const int channelId = texture->MappingChannel();
    const ON_ObjectRenderingAttributes& rendering = object.Attributes().m_rendering_attributes;
    const ON_MappingChannel* own = rendering.MappingChannel(renderer, channelId);
    const ON_MappingRef* ref = rendering.MappingRef(renderer);

    // Example: texture channel 2, no own channel, and reference channels with ids 1 and 2, where
    // the mapping of 2 is not in the table. The loop reaches id 2, knownMapping fails and break
    // ends the loop; the fallback then returns channel 1 if its mapping is known.
    if (own) {
        if (knownMapping(*doc, *own, mapping, channel))
            return true;
    } else if (ref) {
        for (int i = 0; i < ref->m_mapping_channels.Count(); ++i) {
            if (ref->m_mapping_channels[i].m_mapping_channel_id != channelId)
                continue;
            if (knownMapping(*doc, ref->m_mapping_channels[i], mapping, channel))
                return true;
            break;
        }
    }
    // The texture's own channel has no mapping the document knows: any channel that has one.
    return ref && firstKnownMapping(*doc, *ref, mapping, channel);
}
