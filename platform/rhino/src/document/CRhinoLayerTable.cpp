/*
 * The layer table shares the document's lock with its layer storage and forwards lookups by id or
 * name to it.
 */
#include "rhinoSdkLayerTable.h"

#include "DocumentAccess.h"
#include "rhinoSdkDoc.h"

CRhinoLayerTable::CRhinoLayerTable(CRhinoDoc& doc) : m_doc(doc), m_layers(rhinohost::DocumentAccess::lock(doc)) {}

const CRhinoLayer& CRhinoLayerTable::operator[](int layerIndex) const
{
    // An index with no stored layer returns a shared default layer, so callers always get a
    // reference.
    static const CRhinoLayer noLayer;
    const CRhinoLayer* layer = m_layers.at(layerIndex);
    return layer ? *layer : noLayer;
}

int CRhinoLayerTable::FindLayerFromId(const ON_UUID& id, bool ignoreDeletedLayers) const
{
    return m_layers.findId(id, ignoreDeletedLayers);
}

int CRhinoLayerTable::FindLayerFromName(const wchar_t* name, bool ignoreDeletedLayers) const
{
    return m_layers.findName(name, ignoreDeletedLayers);
}
