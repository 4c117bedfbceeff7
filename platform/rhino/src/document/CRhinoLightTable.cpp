/*
 * The light table shares the document's lock with its light storage, forwards lookups by id, and
 * returns a shared default light for an index with no stored light.
 */
#include "rhinoSdkLightTable.h"

#include "DocumentAccess.h"

CRhinoLightTable::CRhinoLightTable(CRhinoDoc& doc) : m_doc(doc), m_lights(rhinohost::DocumentAccess::lock(doc)) {}

const CRhinoLight& CRhinoLightTable::operator[](int lightIndex) const
{
    static const CRhinoLight noLight{ON_Light()};
    const CRhinoLight* light = m_lights.at(lightIndex);
    return light ? *light : noLight;
}

int CRhinoLightTable::FindLight(const ON_UUID& id, bool ignoreDeleted) const
{
    return m_lights.findId(id, ignoreDeleted);
}
