/*
 * Keeps one plug-in's list of texture mapping channels, keyed by channel id. AddMappingChannel
 * overwrites the channel with that id if there is one and appends otherwise, so ids stay unique.
 * Lookup and delete stop at the first match.
 */
#include "opennurbs_mapping_ref.h"

const ON_MappingChannel* ON_MappingRef::MappingChannel(int channelId) const
{
    for (const ON_MappingChannel& channel : m_mapping_channels)
        if (channel.m_mapping_channel_id == channelId)
            return &channel;
    return nullptr;
}

void ON_MappingRef::AddMappingChannel(int channelId, const ON_UUID& mappingId, const ON_Xform& objectXform)
{
    for (ON_MappingChannel& channel : m_mapping_channels) {
        if (channel.m_mapping_channel_id == channelId) {
            channel.m_mapping_id = mappingId;
            channel.m_object_xform = objectXform;
            return;
        }
    }
    // Reached only when no channel had this id, which keeps one entry per id.
    ON_MappingChannel& channel = m_mapping_channels.AppendNew();
    channel.m_mapping_channel_id = channelId;
    channel.m_mapping_id = mappingId;
    channel.m_object_xform = objectXform;
}

bool ON_MappingRef::DeleteMappingChannel(int channelId)
{
    for (int i = 0; i < m_mapping_channels.Count(); ++i) {
        if (m_mapping_channels[i].m_mapping_channel_id == channelId) {
            m_mapping_channels.Remove(i);
            return true;
        }
    }
    return false;
}

bool ON_MappingRef::operator==(const ON_MappingRef& other) const
{
    // Equality depends on order: the same channels in a different order compare unequal.
    if (m_plugin_id != other.m_plugin_id || m_mapping_channels.Count() != other.m_mapping_channels.Count())
        return false;
    for (int i = 0; i < m_mapping_channels.Count(); ++i)
        if (!(m_mapping_channels[i] == other.m_mapping_channels[i]))
            return false;
    return true;
}
