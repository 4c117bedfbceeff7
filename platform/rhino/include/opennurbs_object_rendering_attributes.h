// Rendering settings of an object: the texture-mapping channels of every render plug-in.
#pragma once

#include "opennurbs_mapping_ref.h"

class ON_ObjectRenderingAttributes {
public:
    // One reference per plug-in id.
    ON_SimpleArray<ON_MappingRef> m_mappings;

    // Null when the plug-in has no mapping reference on the object.
    const ON_MappingRef* MappingRef(const ON_UUID& pluginId) const;
    const ON_MappingChannel* MappingChannel(const ON_UUID& pluginId, int channelId) const;

    // Adds the channel to the plug-in's reference, making the reference when it has none.
    void AddMappingChannel(const ON_UUID& pluginId, int channelId, const ON_UUID& mappingId,
                           const ON_Xform& objectXform = ON_Xform::IdentityTransformation);
    // Removes the channel; a reference left without channels is removed too.
    bool DeleteMappingChannel(const ON_UUID& pluginId, int channelId);
    bool DeleteMappingRef(const ON_UUID& pluginId);

    bool operator==(const ON_ObjectRenderingAttributes& other) const;
};
