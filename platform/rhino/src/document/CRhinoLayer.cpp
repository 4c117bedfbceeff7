#include "rhinoSdkLayer.h"

#include "rhinoSdkLayerTable.h"

const CRhinoLayer* CRhinoLayer::ParentLayer(bool rootLevelParent) const
{
    if (!m_table || ON_UuidIsNil(ParentLayerId()))
        return nullptr;
    const CRhinoLayer* parent = nullptr;
    ON_UUID parentId = ParentLayerId();
    // The editor keeps the tree free of cycles; the bound guards against a broken table.
    for (int depth = 0; depth < 1024 && ON_UuidIsNotNil(parentId); ++depth) {
        const int index = m_table->FindLayerFromId(parentId, false);
        if (index < 0)
            break;
        parent = &(*m_table)[index];
        if (!rootLevelParent)
            break;
        parentId = parent->ParentLayerId();
    }
    return parent;
}
