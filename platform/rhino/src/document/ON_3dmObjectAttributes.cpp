/*
 * Handles copying, group membership and user data for an object's attributes. The copy constructor
 * duplicates every attached user-data item, and assignment builds such a copy and then moves it
 * in, so two attribute objects never share user data. AddToGroup keeps group indices unique and
 * non-negative. AttachUserData keeps one item per class id by detaching any earlier item with that
 * id first.
 */
#include "opennurbs_3dm_attributes.h"

#include <algorithm>

ON_3dmObjectAttributes::ON_3dmObjectAttributes(const ON_3dmObjectAttributes& other)
    : ON_Object(other),
      m_uuid(other.m_uuid),
      m_name(other.m_name),
      m_layer_index(other.m_layer_index),
      m_material_index(other.m_material_index),
      m_rendering_attributes(other.m_rendering_attributes),
      m_space(other.m_space),
      m_material_source(other.m_material_source),
      m_visible(other.m_visible),
      m_mode(other.m_mode),
      m_groups(other.m_groups)
{
    // Each item is duplicated, so the copy owns its own user data in the same order.
    for (const auto& data : other.m_user_data)
        m_user_data.push_back(data->Duplicate());
}

ON_3dmObjectAttributes& ON_3dmObjectAttributes::operator=(const ON_3dmObjectAttributes& other)
{
    if (this != &other) {
        // The copy is made before *this changes, so if copying throws, *this is left as it was.
        ON_3dmObjectAttributes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

int ON_3dmObjectAttributes::GetGroupList(ON_SimpleArray<int>& groups) const
{
    // Replaces whatever groups held and returns the new count.
    groups = m_groups;
    return groups.Count();
}

void ON_3dmObjectAttributes::AddToGroup(int groupIndex)
{
    // Negative indices and repeats are ignored: adding 3 twice leaves a single 3.
    if (groupIndex >= 0 && !IsInGroup(groupIndex))
        m_groups.Append(groupIndex);
}

void ON_3dmObjectAttributes::RemoveFromGroup(int groupIndex)
{
    // Only the first match is removed; AddToGroup keeps at most one.
    const int at = m_groups.Search(groupIndex);
    if (at >= 0)
        m_groups.Remove(at);
}

ON_UserData* ON_3dmObjectAttributes::GetUserData(const ON_UUID& classId) const
{
    for (const auto& data : m_user_data)
        if (data->m_userdata_uuid == classId)
            return data.get();
    return nullptr;
}

void ON_3dmObjectAttributes::AttachUserData(std::unique_ptr<ON_UserData> data)
{
    if (!data)
        return;
    DetachUserData(data->m_userdata_uuid);
    m_user_data.push_back(std::move(data));
}

bool ON_3dmObjectAttributes::DetachUserData(const ON_UUID& classId)
{
    // erase_if returns how many items were removed, so the result is true when any item had that
    // class id.
    return std::erase_if(m_user_data, [&](const auto& data) { return data->m_userdata_uuid == classId; }) > 0;
}
