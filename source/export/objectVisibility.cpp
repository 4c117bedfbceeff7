#include "objectVisibility.h"

#include "rhinoSdk.h"
#include "sync/meshable.h"

bool isVisibleMember(const CRhinoObject& object)
{
    // The attributes' one-byte visibility flag is their active space: none hides the object.
    if (!object.IsVisible() || object.Attributes().m_space == ON::no_space)
        return false;
#if Q7_RHINO_VERSION >= 8
    // The builds for Rhino 7 and 6 leave the layer to the object's own visibility.
    if (!object.ObjectLayer().ModelIsVisible())
        return false;
#endif
    return !object.IsDeleted();
}

bool isExportable(const CRhinoObject& object) { return isVisibleMember(object) && isMeshable(object); }
