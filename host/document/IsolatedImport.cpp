/*
 * Runs the importer in a child process on the model's absolute path, reads the JSON scene it
 * writes, and hands back a new document built from it, or the reason it could not be made. The
 * scene is trial-built before the document exists, so a bad scene produces no notifications. The
 * document gets the model's path and the open notifications but is not activated here. The child's
 * warnings are copied only when the document was built.
 */
#include "IsolatedImport.h"

#include "PathText.h"
#include "SceneReader.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoHost/Notifications.h"
#include "rhinoSdkDoc.h"

rhinoimport::ImportReport importIsolated(const std::filesystem::path& file,
                                         const rhinoimport::ImportProcess::Limits& limits,
                                         const std::filesystem::path& importer)
{
    rhinoimport::ImportReport report;
    const std::filesystem::path model = std::filesystem::absolute(file);
    const rhinoimport::ImportProcess child(model, limits, importer);
    // A child that failed leaves the report without a document, which open turns into its refusal.
    if (!child.error().empty()) {
        report.error = child.error();
        return report;
    }
    try {
        const SceneReader reader(child.sceneFile());
        // The importer's scene is outside input like any other: its problems are found before
        // any watcher hears of the new document.
        reader.trialBuild();
        auto doc = std::make_unique<CRhinoDoc>();
        rhinohost::DocumentEditor editor(*doc);
        const std::wstring path = pathWide(model);
        editor.setInitializing(true);
        editor.setPathName(path);
        rhinohost::notifyNewDocument(*doc);
        rhinohost::notifyBeginOpenDocument(*doc, path);
        reader.build(editor);
        rhinohost::notifyEndOpenDocument(*doc, path);
        editor.setInitializing(false);
        // The document is moved into the report only after the whole build, so an exception leaves
        // report.document empty.
        report.document = std::move(doc);
    } catch (const std::exception& e) {
        report.error = std::string("the importer's document cannot be read: ") + e.what();
        return report;
    }
    report.warnings = child.warnings();
    return report;
}
