// Host-side reading of document state that the SDK does not show: what the host writes to
// scene files and shows in its commands.
#pragma once

#include <vector>

class CRhinoDoc;
class CRhinoObject;

namespace rhinohost {

// The objects of the document's object table in document order, deleted ones included (not
// purged ones, not block-definition members, not lights). Any thread.
std::vector<CRhinoObject*> documentObjects(const CRhinoDoc& doc);

// The layer manager's selection, kept while its window is hidden. User-interface thread only.
std::vector<int> layerManagerSelection(const CRhinoDoc& doc);
bool layerManagerVisible(const CRhinoDoc& doc);

} // namespace rhinohost
