/*
 * A model whose instance handler differs from its base's.
 */
#include "q7RhinoExporterMerged.h"

#include "export/q7RhinoInstanceHandlerImpl.h"

Q7RhinoExporterTf::Q7RhinoExporterMerged::Q7RhinoExporterMerged(CRhinoDoc* document, const std::wstring& modelDir)
    : Q7RhinoExporterSub(document, modelDir)
{
    // Overwrites the handler the base constructor set, which releases that one.
    instanceHandler = std::make_shared<Q7RhinoInstanceHandlerImpl>(this);
}
