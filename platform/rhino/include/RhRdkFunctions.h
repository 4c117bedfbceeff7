// Free functions and constants of the render development kit.
#pragma once

#include "RhRdkContent.h"
#include "RhRdkDocument.h"
#include "RhRdkUuid.h"
#include "opennurbs.h"

class CRhinoDoc;

// Instance id of every document's default render material.
extern const ON_UUID uuidDefaultMaterialInstance;

// The render material that goes with a material-table material: the material's render-material
// id; uuidDefaultMaterialInstance for the default material (index -1) and for a material without
// one.
ON_UUID RhRdkMaterialInstanceId(const CRhinoDoc& doc, const ON_Material& material);
// Any content of the document with that instance id; null when there is none (or no document).
const CRhRdkContent* RhRdkFindContentInstance(const CRhinoDoc* doc, const ON_UUID& instanceId);
// Looks for a file the path names, in the places the render development kit knows for that
// document (its file search folders); true with the full path in found when it finds one.
bool RhRdkFindFile(unsigned int docSerialNumber, const wchar_t* path, ON_wString& found);
