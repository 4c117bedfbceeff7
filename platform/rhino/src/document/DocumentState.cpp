/*
 * Gives other code read access to document state: documentObjects returns the object order while
 * holding shared the lock that editors take uniquely, and the layer-manager values are read
 * without that lock.
 */
#include "rhinoHost/DocumentState.h"

#include "DocumentAccess.h"

namespace rhinohost {

std::vector<CRhinoObject*> documentObjects(const CRhinoDoc& doc)
{
    std::shared_lock lock(DocumentAccess::lock(doc));
    return DocumentAccess::objectOrder(doc);
}

std::vector<int> layerManagerSelection(const CRhinoDoc& doc)
{
    return DocumentAccess::layerManagerSelection(const_cast<CRhinoDoc&>(doc));
}

bool layerManagerVisible(const CRhinoDoc& doc)
{
    return DocumentAccess::layerManagerVisible(const_cast<CRhinoDoc&>(doc));
}

} // namespace rhinohost
