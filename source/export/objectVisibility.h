// Which objects the export shows: the visibility every export step agrees on, and the objects the
// settings dialog counts as exportable. Read the document only; UI thread.
#pragma once

class CRhinoObject;

// Shown in the model: visible, its attributes' visibility flag set, its layer shown in the model,
// not deleted. This is the member filter of Rhino groups; it makes no meshable test.
bool isVisibleMember(const CRhinoObject& object);

// A visible member that yields render meshes.
bool isExportable(const CRhinoObject& object);
