/*
 * Writes a modifier's user data in this order: class id, on flag, setting count, then each
 * setting's name and value.
 */
#include "opennurbs_mesh_modifier.h"

bool ON_MeshModifierUserData::Write(ON_BinaryArchive& archive) const
{
    bool ok = archive.WriteUuid(m_userdata_uuid) && archive.WriteBool(m_on) &&
              archive.WriteInt(static_cast<int>(m_settings.size()));
    for (const auto& [name, value] : m_settings)
        ok = ok && archive.WriteString(ON_wString(name)) && archive.WriteDouble(value);
    return ok;
}
