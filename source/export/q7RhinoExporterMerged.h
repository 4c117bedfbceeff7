// The model that gathers every object of one group node of the export: like a model of its own,
// but later instances of a block become duplicates of the first.
#pragma once

#include "export/q7RhinoExporterSub.h"

class Q7RhinoExporterTf::Q7RhinoExporterMerged : public Q7RhinoExporterTf::Q7RhinoExporterSub {
public:
    Q7RhinoExporterMerged(CRhinoDoc* doc, const std::wstring& modelDir);
};
