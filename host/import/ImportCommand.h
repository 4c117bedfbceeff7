// The host command Import and what other host commands (Open of a file that is not a JSON
// scene, --doc) reuse of it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ModelImporter.h"

class CRhinoDoc;

namespace rhinoimport {

// Reads a model file into a new document: importModel in this process, or the host's reader that
// runs the importer in a process of its own.
using ReadModel = std::function<ImportReport(const std::filesystem::path&)>;

// Closes the active document and makes the given one active; the host's document list, which
// also serves Open, SaveAs and Close.
using AdoptDocument = std::function<CRhinoDoc&(std::unique_ptr<CRhinoDoc>)>;

// Imports the model file into a new document that replaces the active one (which is closed).
// Prints what happened; null (and the active document left alone) when it cannot be imported.
// Without adopt, the imported documents are kept here until the host ends; without read, the
// file is read by importModel.
CRhinoDoc* importAsActiveDocument(const std::wstring& fileName, const AdoptDocument& adopt = {},
                                  const ReadModel& read = {});

void registerImportCommand(AdoptDocument adopt, ReadModel read = {});

} // namespace rhinoimport
