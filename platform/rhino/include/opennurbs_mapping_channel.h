// One texture-mapping channel of an object: which mapping of the document's texture-mapping
// table computes the coordinates of channel m_mapping_channel_id, and where the object was when
// the mapping was applied.
#pragma once

#include "opennurbs_uuid.h"
#include "opennurbs_xform.h"

class ON_MappingChannel {
public:
    int m_mapping_channel_id = 1;
    ON_UUID m_mapping_id = ON_nil_uuid;
    // Takes the object from where it was mapped to where it is now.
    ON_Xform m_object_xform = ON_Xform::IdentityTransformation;

    bool operator==(const ON_MappingChannel& other) const
    {
        return m_mapping_channel_id == other.m_mapping_channel_id && m_mapping_id == other.m_mapping_id &&
               m_object_xform == other.m_object_xform;
    }
};
