// The attributes of an object: id, name, layer, material, visibility, mode, groups, rendering
// settings and attached user data such as the render-mesh modifiers.
//
// Visibility has two independent settings: IsVisible() is the attributes' own visibility (what
// hiding and showing an object changes); m_space is the one-byte flag telling where the object is
// shown (model space, page space, or nowhere). Views show an object only when the byte is set.
#pragma once

#include <memory>
#include <vector>

#include "opennurbs_array.h"
#include "opennurbs_defines.h"
#include "opennurbs_object.h"
#include "opennurbs_object_rendering_attributes.h"
#include "opennurbs_string.h"
#include "opennurbs_userdata.h"

class ON_3dmObjectAttributes : public ON_Object {
public:
    ON_3dmObjectAttributes() = default;
    // Copies own copies of the user data: a copy never shares data with its original.
    ON_3dmObjectAttributes(const ON_3dmObjectAttributes& other);
    ON_3dmObjectAttributes& operator=(const ON_3dmObjectAttributes& other);
    ON_3dmObjectAttributes(ON_3dmObjectAttributes&&) = default;
    ON_3dmObjectAttributes& operator=(ON_3dmObjectAttributes&&) = default;
    ~ON_3dmObjectAttributes() override = default;

    ON_UUID m_uuid = ON_nil_uuid;
    ON_wString m_name;
    int m_layer_index = 0;
    // Index into the material table; -1 for the default material.
    int m_material_index = -1;
    ON_ObjectRenderingAttributes m_rendering_attributes;
    ON::active_space m_space = ON::model_space;

    ON::object_material_source MaterialSource() const { return m_material_source; }
    void SetMaterialSource(ON::object_material_source source) { m_material_source = source; }

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    ON::object_mode Mode() const { return m_mode; }
    void SetMode(ON::object_mode mode) { m_mode = mode; }

    // Groups, innermost first; the last one is the top group.
    int GroupCount() const { return m_groups.Count(); }
    int GetGroupList(ON_SimpleArray<int>& groups) const;
    bool IsInGroup(int groupIndex) const { return m_groups.Search(groupIndex) >= 0; }
    // Adds the group as the new top group; a group already in the list stays where it is.
    void AddToGroup(int groupIndex);
    void RemoveFromGroup(int groupIndex);
    void RemoveFromAllGroups() { m_groups.Empty(); }
    // Index of the top group; -1 when the object is in no group.
    int TopGroup() const { return m_groups.Count() ? m_groups[m_groups.Count() - 1] : -1; }

    // The attached data of that class; null when there is none.
    ON_UserData* GetUserData(const ON_UUID& classId) const;
    // Attaches the data, replacing data of the same class.
    void AttachUserData(std::unique_ptr<ON_UserData> data);
    bool DetachUserData(const ON_UUID& classId);
    int UserDataCount() const { return static_cast<int>(m_user_data.size()); }
    const ON_UserData* UserDataAt(int i) const { return m_user_data[static_cast<size_t>(i)].get(); }

private:
    ON::object_material_source m_material_source = ON::material_from_layer;
    bool m_visible = true;
    ON::object_mode m_mode = ON::normal_object;
    ON_SimpleArray<int> m_groups;
    std::vector<std::unique_ptr<ON_UserData>> m_user_data;
};
