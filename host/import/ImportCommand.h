// The host command Import and what other host commands (Open of a file that is not a JSON
// scene, --doc) reuse of it.
#pragma once

#include <functional>
#include <memory>
#include <string>

class CRhinoDoc;

namespace rhinoimport {

// Closes the active document and makes the given one active; the host's document list, which
// also serves Open, SaveAs and Close.
using AdoptDocument = std::function<CRhinoDoc&(std::unique_ptr<CRhinoDoc>)>;

// Imports the model file into a new document that replaces the active one (which is closed).
// Prints what happened; null (and the active document left alone) when it cannot be imported.
// Without adopt, the imported documents are kept here until the host ends.
CRhinoDoc* importAsActiveDocument(const std::wstring& fileName, const AdoptDocument& adopt = {});

void registerImportCommand(AdoptDocument adopt);

} // namespace rhinoimport
