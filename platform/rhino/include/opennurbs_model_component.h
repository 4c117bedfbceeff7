// Base of the entries of the model's tables (layers, groups, block definitions, materials,
// texture mappings): an id, a name, the index in its table and a deleted state.
#pragma once

#include "opennurbs_object.h"
#include "opennurbs_string.h"
#include "opennurbs_uuid.h"

class ON_ModelComponent : public ON_Object {
public:
    ON_UUID Id() const { return m_id; }
    void SetId(const ON_UUID& id) { m_id = id; }

    const ON_wString& Name() const { return m_name; }
    void SetName(const wchar_t* name) { m_name = ON_wString(name); }

    // Index in the table the component belongs to; -1 while it belongs to none.
    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }

private:
    ON_UUID m_id = ON_nil_uuid;
    ON_wString m_name;
    int m_index = -1;
    bool m_deleted = false;
};
