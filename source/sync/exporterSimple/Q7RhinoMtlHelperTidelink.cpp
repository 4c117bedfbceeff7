#include "Q7RhinoMtlHelperTidelink.h"

#include "RhRdkFunctions.h"
#include "RhRdkMaterial.h"
#include "rhinoSdkDoc.h"

const CRhRdkMaterial* Q7RhinoMtlHelperTidelink::getDefaultMaterial()
{
    if (!doc)
        return nullptr;
    // The material table answers an index outside it with the document's default material.
    const ON_UUID id = RhRdkMaterialInstanceId(*doc, doc->m_material_table[-1]);
    return dynamic_cast<const CRhRdkMaterial*>(RhRdkFindContentInstance(doc, id));
}
