// A document's lights, by index. Deleted lights keep their index.
// Reading members may be called from any thread (see rhinoSdkObject.h).
#pragma once

#include "rhinoSdkDetail/TableSlots.h"
#include "rhinoSdkLight.h"

class CRhinoDoc;

class CRhinoLightTable {
public:
    explicit CRhinoLightTable(CRhinoDoc& doc);
    CRhinoLightTable(const CRhinoLightTable&) = delete;
    CRhinoLightTable& operator=(const CRhinoLightTable&) = delete;

    CRhinoDoc& Document() const { return m_doc; }
    int LightCount() const { return m_lights.count(); }
    // An index outside the table gives a default light that is in no document.
    const CRhinoLight& operator[](int lightIndex) const;
    // -1 when there is no such light.
    int FindLight(const ON_UUID& id, bool ignoreDeleted) const;

private:
    friend class rhinohost::DocumentAccess;
    CRhinoDoc& m_doc;
    // The light objects themselves live with the document's objects.
    rhinohost::TableSlots<CRhinoLight> m_lights;
};
