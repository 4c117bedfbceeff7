/*
 * Owns every document the host makes and tracks the active one, with the Rhino notifications
 * around making, opening, saving and closing. Each way to get a new document closes the active
 * one, appends the new one to m_documents, and activates it, which sets the host's active document
 * and notifies watchers. m_documents never drops an entry, so closed documents outlive their
 * closing. Opening a JSON scene trial-builds it before the active document is touched; any other
 * file goes through the isolated importer and is adopted. saveAs and close act only on m_active.
 */
#include "HostDocuments.h"

#include <algorithm>
#include <cctype>

#include "IsolatedImport.h"
#include "PathText.h"
#include "SceneReader.h"
#include "SceneWriter.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoHost/Notifications.h"
#include "rhinoHost/RhinoHost.h"

HostDocuments::~HostDocuments()
{
    // The host's active-document pointer is cleared here because the documents it points into are
    // destroyed with m_documents after this body runs.
    if (m_active)
        rhinohost::setActiveDoc(nullptr);
}

void HostDocuments::closeActive()
{
    // m_active is left set; every caller follows with activate, either of a new document or of
    // null.
    if (m_active)
        rhinohost::closeDocument(*m_active);
}

void HostDocuments::activate(CRhinoDoc* doc)
{
    m_active = doc;
    rhinohost::setActiveDoc(doc);
    rhinohost::notifyActiveDocumentChanged(doc);
}

CRhinoDoc& HostDocuments::newDocument()
{
    closeActive();
    CRhinoDoc& doc = *m_documents.emplace_back(std::make_unique<CRhinoDoc>());
    rhinohost::DocumentEditor editor(doc);
    // Initializing mode spans activation, the new-document notification and the Default layer, and
    // ends only once the layer exists.
    editor.setInitializing(true);
    activate(&doc);
    rhinohost::notifyNewDocument(doc);
    ON_Layer layer;
    layer.SetName(L"Default");
    editor.addLayer(layer);
    editor.setInitializing(false);
    return doc;
}

std::optional<std::string> HostDocuments::open(const std::filesystem::path& file)
{
    const std::filesystem::path path = std::filesystem::absolute(file);
    // The extension is lowercased so ".JSON" or ".Json" also take the scene path; any other
    // extension, or none, goes to the importer.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".json") {
        // Any other file is a 3D model for the importer, which runs in a process of its own; it
        // refuses before anything changes.
        rhinoimport::ImportReport report = importIsolated(path);
        if (!report.document)
            return pathText(path) + ": " + report.error;
        for (const std::string& warning : report.warnings)
            rhinohost::print("Import: " + warning + "\n");
        adopt(std::move(report.document));
        return std::nullopt;
    }
    try {
        const SceneReader reader(path);
        // Every problem is found while the active document is untouched.
        reader.trialBuild();
        closeActive();
        CRhinoDoc& doc = *m_documents.emplace_back(std::make_unique<CRhinoDoc>());
        rhinohost::DocumentEditor editor(doc);
        editor.setInitializing(true);
        // The path is set before activation and the notifications, so watchers already see the
        // file's path.
        editor.setPathName(pathWide(path));
        activate(&doc);
        rhinohost::notifyNewDocument(doc);
        rhinohost::notifyBeginOpenDocument(doc, pathWide(path));
        reader.build(editor);
        rhinohost::notifyEndOpenDocument(doc, pathWide(path));
        editor.setInitializing(false);
    } catch (const SceneFileError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return pathText(path) + ": " + e.what();
    }
    return std::nullopt;
}

CRhinoDoc& HostDocuments::adopt(std::unique_ptr<CRhinoDoc> doc)
{
    closeActive();
    CRhinoDoc& adopted = *m_documents.emplace_back(std::move(doc));
    activate(&adopted);
    return adopted;
}

std::optional<std::string> HostDocuments::saveAs(const std::filesystem::path& file)
{
    if (!m_active)
        return std::string("There is no document to save");
    const std::filesystem::path path = std::filesystem::absolute(file);
    // Both save notifications are sent even when writing fails, because the exception is caught
    // between them; the path name changes only after a successful write.
    rhinohost::notifyBeginSaveDocument(*m_active, pathWide(path));
    std::optional<std::string> problem;
    try {
        writeSceneFile(*m_active, path);
        rhinohost::DocumentEditor(*m_active).setPathName(pathWide(path));
    } catch (const std::exception& e) {
        problem = e.what();
    }
    rhinohost::notifyEndSaveDocument(*m_active, pathWide(path));
    return problem;
}

void HostDocuments::close()
{
    if (!m_active)
        return;
    closeActive();
    // Passing null leaves no active document and tells watchers the active document changed.
    activate(nullptr);
}
