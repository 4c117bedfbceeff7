// The host command "Import FILE": the model file becomes the active document.
#include "ImportCommand.h"

#include <memory>
#include <vector>

#include "HostCommands.h"
#include "ModelImporter.h"
#include "ImportContext.h"
#include "rhinoHost/Notifications.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkInstanceDefinitionTable.h"
#include "rhinoSdkObjectIterator.h"

namespace rhinoimport {

namespace {

// Imported documents stay alive until the host ends: readers may still hold their objects.
std::vector<std::unique_ptr<CRhinoDoc>>& importedDocuments()
{
    // A function-local static: it is made on the first call and destroyed only at program exit, so
    // the raw pointers handed out by importAsActiveDocument stay valid until then.
    static std::vector<std::unique_ptr<CRhinoDoc>> documents;
    return documents;
}

// Used only to put the file name into printed messages.
std::string utf8(const std::wstring& text) { return ON_String(ON_wString(text)).str(); }

int objectCount(CRhinoDoc& doc)
{
    int count = 0;
    // Counts only undeleted objects, walking every one of them.
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* object = it.First(); object; object = it.Next())
        ++count;
    return count;
}

} // namespace

CRhinoDoc* importAsActiveDocument(const std::wstring& fileName, const AdoptDocument& adopt, const ReadModel& read)
{
    // When read is set, it replaces the in-process importModel. Both get the path through
    // pathFromWide, so non-ASCII file names survive.
    ImportReport report = read ? read(pathFromWide(fileName)) : importModel(pathFromWide(fileName));
    // On failure nothing is closed or replaced, and the active document stays as it was.
    if (!report.document) {
        rhinohost::print("Unable to import " + utf8(fileName) + ": " + report.error + "\n");
        return nullptr;
    }
    for (const std::string& warning : report.warnings)
        rhinohost::print("Import: " + warning + "\n");
    // The raw pointer is taken before the unique_ptr is moved away, so it stays usable after adopt
    // or push_back.
    CRhinoDoc* doc = report.document.get();
    if (adopt) {
        adopt(std::move(report.document));
    } else {
        // The old document is closed before the new one is made active and announced.
        if (CRhinoDoc* previous = RhinoApp().ActiveDoc())
            rhinohost::closeDocument(*previous);
        importedDocuments().push_back(std::move(report.document));
        rhinohost::setActiveDoc(doc);
        rhinohost::notifyActiveDocumentChanged(doc);
    }
    // The summary counts undeleted objects, block definitions and materials of the new document.
    rhinohost::print("Imported " + utf8(fileName) + ": " + std::to_string(objectCount(*doc)) + " objects, " +
                     std::to_string(doc->m_instance_definition_table.InstanceDefinitionCount()) +
                     " block definitions, " + std::to_string(doc->m_material_table.MaterialCount()) + " materials\n");
    return doc;
}

void registerImportCommand(AdoptDocument adopt, ReadModel read)
{
    registerHostCommand(
        L"Import",
        [adopt = std::move(adopt), read = std::move(read)](const std::vector<std::wstring>& args) {
            // Both "Import" and "Import a b" print the usage line and fail.
            if (args.size() != 1) {
                rhinohost::print("Import needs one file name\n");
                return false;
            }
            return importAsActiveDocument(args[0], adopt, read) != nullptr;
        },
        "Import FILE   the 3D model file (glTF, OBJ, FBX, 3DS, PLY, STL, ...) becomes the active document");
}

} // namespace rhinoimport
