// A document's layers, by index. Deleted layers keep their index.
// Reading members may be called from any thread (see rhinoSdkObject.h).
#pragma once

#include <atomic>

#include "rhinoSdkDetail/TableSlots.h"
#include "rhinoSdkLayer.h"

class CRhinoDoc;

class CRhinoLayerTable {
public:
    explicit CRhinoLayerTable(CRhinoDoc& doc);
    CRhinoLayerTable(const CRhinoLayerTable&) = delete;
    CRhinoLayerTable& operator=(const CRhinoLayerTable&) = delete;

    CRhinoDoc& Document() const { return m_doc; }
    int LayerCount() const { return m_layers.count(); }
    // An index outside the table gives a default layer with index -1.
    const CRhinoLayer& operator[](int layerIndex) const;
    int CurrentLayerIndex() const { return m_currentLayerIndex.load(); }
    const CRhinoLayer& CurrentLayer() const { return (*this)[CurrentLayerIndex()]; }

    // -1 when there is no such layer.
    int FindLayerFromId(const ON_UUID& id, bool ignoreDeletedLayers) const;
    // Case-insensitive.
    int FindLayerFromName(const wchar_t* name, bool ignoreDeletedLayers) const;

private:
    friend class rhinohost::DocumentAccess;
    CRhinoDoc& m_doc;
    rhinohost::TableSlots<CRhinoLayer> m_layers;
    std::atomic<int> m_currentLayerIndex{0};
};
