// The parts of the application, the layer manager and the file helpers that concern documents.
#include <filesystem>

#include "DocumentAccess.h"
#include "EventDispatch.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkFileUtilities.h"
#include "rhinoSdkLayerManager.h"
#include "rhinoHost/RhinoHost.h"

CRhinoView* CRhinoApp::ActiveView()
{
    rhinohost::requireVersionMember("CRhinoApp::ActiveView", 6, 6);
    CRhinoDoc* doc = ActiveDoc();
    // Without an active document there is no view, so null is returned.
    return doc ? rhinohost::DocumentAccess::activeView(*doc) : nullptr;
}

// The same mutex-guarded id that CRhinoAppSettings::DefaultRenderApp reports.
ON_UUID CRhinoApp::GetDefaultRenderApp() const { return rhinohost::defaultRenderApp(); }

namespace {

int selectedLayers(CRhinoDoc& doc, ON_SimpleArray<int>& layerIndices)
{
    // A hidden layer manager returns -1 and appends nothing.
    if (!rhinohost::DocumentAccess::layerManagerVisible(doc))
        return -1;
    // Indices are appended without clearing layerIndices first. The return value is the selection
    // size, not the array's count.
    for (int index : rhinohost::DocumentAccess::layerManagerSelection(doc))
        layerIndices.Append(index);
    return static_cast<int>(rhinohost::DocumentAccess::layerManagerSelection(doc).size());
}

} // namespace

int RhinoLayerManagerSelectedLayers(CRhinoDoc& doc, ON_SimpleArray<int>& layerIndices)
{
    // This form, which takes the document, is declared for versions 8 through kLatestVersion.
    rhinohost::requireVersionMember("RhinoLayerManagerSelectedLayers(CRhinoDoc&, ON_SimpleArray<int>&)", 8,
                                    rhinohost::kLatestVersion);
    return selectedLayers(doc, layerIndices);
}

int RhinoLayerManagerSelectedLayers(ON_SimpleArray<int>& layerIndices)
{
    rhinohost::requireVersionMember("RhinoLayerManagerSelectedLayers(ON_SimpleArray<int>&)", 6, 7);
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    // No active document also gives -1.
    return doc ? selectedLayers(*doc, layerIndices) : -1;
}

bool CRhinoFileUtilities::FileExists(const wchar_t* path)
{
    // A null or empty path is false without touching the file system.
    if (!path || !*path)
        return false;
    // Wide text to a path through UTF-8: the process locale may not know the characters.
    const std::string utf8 = ON_String(ON_wString(path)).str();
    std::error_code error;
    // The error_code overload turns failures into false instead of throwing; directories also give
    // false.
    return std::filesystem::is_regular_file(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())), error);
}
