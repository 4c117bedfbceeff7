// The texture-mapping channels one render plug-in uses for an object, in channel order.
#pragma once

#include <cstddef>

#include "opennurbs_array.h"
#include "opennurbs_mapping_channel.h"

class ON_MappingRef {
public:
    ON_UUID m_plugin_id = ON_nil_uuid;
    ON_SimpleArray<ON_MappingChannel> m_mapping_channels;

    // Null when the plug-in uses no mapping on that channel.
    const ON_MappingChannel* MappingChannel(int channelId) const;
    // Adds the channel, or replaces the one with the same channel id in its place.
    void AddMappingChannel(int channelId, const ON_UUID& mappingId,
                           const ON_Xform& objectXform = ON_Xform::IdentityTransformation);
    bool DeleteMappingChannel(int channelId);

    bool operator==(const ON_MappingRef& other) const;
};
