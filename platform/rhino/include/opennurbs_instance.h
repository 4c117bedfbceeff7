// A block definition record: its name, id and the ids of its member objects in order.
#pragma once

#include <cstddef>

#include "opennurbs_array.h"
#include "opennurbs_model_component.h"

class ON_InstanceDefinition : public ON_ModelComponent {
public:
    const ON_wString& Description() const { return m_description; }
    void SetDescription(const wchar_t* text) { m_description = ON_wString(text); }

    // Member object ids, in the definition's order.
    const ON_SimpleArray<ON_UUID>& InstanceGeometryIdList() const { return m_object_ids; }
    void SetInstanceGeometryIdList(const ON_SimpleArray<ON_UUID>& ids) { m_object_ids = ids; }

    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }

private:
    ON_wString m_description;
    ON_SimpleArray<ON_UUID> m_object_ids;
    bool m_hidden = false;
};
