// A layer of a document's layer table.
#pragma once

#include "opennurbs.h"
#include "opennurbs_layer.h"

class CRhRdkMaterial;
class CRhinoLayerTable;

namespace rhinohost {
class DocumentAccess;
}

class CRhinoLayer : public ON_Layer {
public:
    CRhinoLayer() = default;
    CRhinoLayer(const ON_Layer& layer) : ON_Layer(layer) {}

    // rootLevelParent false: the direct parent; true: the top-level ancestor. Null for a
    // top-level layer, and for a layer in no table.
    const CRhinoLayer* ParentLayer(bool rootLevelParent = false) const;
    // Comes from a linked or worksession file.
    bool IsReference() const { return m_reference; }
    // The render material of the layer's render material index; null when there is none.
    const CRhRdkMaterial* LayerRdkMaterial() const;
    const CRhinoLayerTable* LayerTable() const { return m_table; }

private:
    friend class rhinohost::DocumentAccess;
    const CRhinoLayerTable* m_table = nullptr;
    bool m_reference = false;
};
