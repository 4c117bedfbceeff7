/*
 * Holds an object's texture mappings grouped by plug-in, with one mapping ref per plug-in id and
 * each ref holding that plug-in's channels. Lookups find the ref by plug-in id, then the channel
 * by channel id. AddMappingChannel creates the ref on first use, and DeleteMappingChannel removes
 * a ref whose channel list has become empty.
 */
#include "opennurbs_object_rendering_attributes.h"

const ON_MappingRef* ON_ObjectRenderingAttributes::MappingRef(const ON_UUID& pluginId) const
{
    for (const ON_MappingRef& ref : m_mappings)
        if (ref.m_plugin_id == pluginId)
            return &ref;
    return nullptr;
}

const ON_MappingChannel* ON_ObjectRenderingAttributes::MappingChannel(const ON_UUID& pluginId, int channelId) const
{
    const ON_MappingRef* ref = MappingRef(pluginId);
    // Null when the plug-in has no ref or the ref has no such channel.
    return ref ? ref->MappingChannel(channelId) : nullptr;
}

void ON_ObjectRenderingAttributes::AddMappingChannel(const ON_UUID& pluginId, int channelId,
                                                     const ON_UUID& mappingId, const ON_Xform& objectXform)
{
    for (ON_MappingRef& ref : m_mappings) {
        if (ref.m_plugin_id == pluginId) {
            ref.AddMappingChannel(channelId, mappingId, objectXform);
            return;
        }
    }
    // This is the plug-in's first channel, so its ref is created here; refs stay one per plug-in
    // id.
    ON_MappingRef& ref = m_mappings.AppendNew();
    ref.m_plugin_id = pluginId;
    ref.AddMappingChannel(channelId, mappingId, objectXform);
}

bool ON_ObjectRenderingAttributes::DeleteMappingChannel(const ON_UUID& pluginId, int channelId)
{
    for (int i = 0; i < m_mappings.Count(); ++i) {
        if (m_mappings[i].m_plugin_id != pluginId)
            continue;
        const bool deleted = m_mappings[i].DeleteMappingChannel(channelId);
        // The check runs even when nothing was deleted. A ref that was already empty is removed as
        // well, yet the function still returns false.
        if (m_mappings[i].m_mapping_channels.Count() == 0)
            m_mappings.Remove(i);
        return deleted;
    }
    return false;
}

bool ON_ObjectRenderingAttributes::DeleteMappingRef(const ON_UUID& pluginId)
{
    for (int i = 0; i < m_mappings.Count(); ++i) {
        if (m_mappings[i].m_plugin_id == pluginId) {
            m_mappings.Remove(i);
            return true;
        }
    }
    return false;
}

bool ON_ObjectRenderingAttributes::operator==(const ON_ObjectRenderingAttributes& other) const
{
    // Order-sensitive, like ON_MappingRef's own equality.
    if (m_mappings.Count() != other.m_mappings.Count())
        return false;
    for (int i = 0; i < m_mappings.Count(); ++i)
        if (!(m_mappings[i] == other.m_mappings[i]))
            return false;
    return true;
}
