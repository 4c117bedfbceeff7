// The render materials of objects and layers, as the render development kit links them.
#include "rhinoHost/RenderContent.h"
#include "rhinoSdkLayer.h"
#include "rhinoSdkObject.h"

// The trailing UUID argument is ignored; the result depends only on the object and component.
const CRhRdkMaterial* CRhinoObject::ObjectRdkMaterial(const ON_COMPONENT_INDEX& component, const ON_UUID&) const
{
    return rhinohost::objectRdkMaterial(*this, component);
}

bool CRhinoObject::HasSubobjectMaterials() const { return rhinohost::hasSubObjectMaterials(*this); }

// Appends to the caller's array without clearing it. It returns only how many entries the host
// added, so 3 existing entries plus 2 new ones returns 2.
int CRhinoObject::GetSubobjectMaterialComponents(ON_SimpleArray<ON_COMPONENT_INDEX>& components) const
{
    const int before = components.Count();
    rhinohost::subObjectMaterialComponents(*this, components);
    return components.Count() - before;
}

const CRhRdkMaterial* CRhinoLayer::LayerRdkMaterial() const { return rhinohost::layerRdkMaterial(*this); }
