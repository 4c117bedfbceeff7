// The host command Import and what other host commands (Open of a file that is not a JSON
// scene, --doc) reuse of it.
#pragma once

#include <string>

class CRhinoDoc;

namespace rhinoimport {

// Imports the model file into a new document that replaces the active one (which is closed).
// Prints what happened; null (and the active document left alone) when it cannot be imported.
CRhinoDoc* importAsActiveDocument(const std::wstring& fileName);

void registerImportCommand();

} // namespace rhinoimport
