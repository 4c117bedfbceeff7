#include "CaptureViewCommand.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HostCommands.h"
#include "rhinoHost/RhinoHost.h"
#include "rhinoSdk.h"
#include "rhinoSdkDib.h"
#include "rhinoSdkDisplayAttrsMgr.h"
#include "rhinoSdkDisplayPipeline.h"
#include "rhinoSdkView.h"

namespace {

constexpr int kPictureSide = 256;

std::string utf8(const std::wstring& text) { return ON_String(ON_wString(text)).str(); }

// The Rendered look without the helpers of a working view, anti-aliased: the look of the preview
// pictures that exports carry.
CDisplayPipelineAttributes pictureAttributes(const CDisplayPipelineAttributes& rendered)
{
    CDisplayPipelineAttributes attributes(rendered);
    attributes.m_nAntiAliasing = 4;
    attributes.m_bShadeSurface = true;
    attributes.m_bUseObjectMaterial = true;
    attributes.m_bShowGrid = false;
    attributes.m_bShowCurves = false;
    attributes.m_bShowPoints = false;
    return attributes;
}

// Draws the view in the Rendered mode into dib at the rectangle's size.
bool drawRendered(CRhinoView& view, const ON_4iRect& rect, CRhinoDib& dib)
{
    const CDisplayPipelineAttributes* attributes =
        CRhinoDisplayAttrsMgr::FindDisplayAttrs(ON_StandardDisplayModeId::Rendered);
    if (!attributes)
        return false;
    CRhinoViewport viewport;
    viewport.CopyFrom(view.ActiveViewport(), true);
    viewport.SetDisplayMode(ON_StandardDisplayModeId::Rendered);
    viewport.SetScreenSize(rect.Width(), rect.Height(), false);
    // Declared after the viewport copy: the pipeline goes first on every path.
    std::unique_ptr<CRhinoDisplayPipeline> pipeline(CreateDisplayPipeline(attributes->Pipeline()));
    if (!pipeline)
        return false;
    viewport.AttachPipeline(pipeline.get());
    if (!dib.CreateDib(rect.Width(), rect.Height(), 24, true, nullptr))
        return false;
    return pipeline->DrawToDib(dib, rect.Width(), rect.Height(), pictureAttributes(*attributes));
}

// Rhino 8 draws the view at its own size and scales the picture down; earlier versions draw the
// picture's size directly.
bool drawPicture(CRhinoView& view, CRhinoDib& dib)
{
    if (rhinohost::rhinoMajorVersion() < 8)
        return drawRendered(view, ON_4iRect(0, 0, kPictureSide, kPictureSide), dib);
    ON_4iRect rect;
    view.GetClientRect(rect);
    if (!drawRendered(view, rect, dib))
        return false;
    dib.Resize(ON_2iSize(kPictureSide, kPictureSide), 1);
    return true;
}

bool captureView(const std::vector<std::wstring>& args)
{
    if (args.size() != 1) {
        rhinohost::print("CaptureView needs one file name\n");
        return false;
    }
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    CRhinoView* view = doc ? doc->ActiveView() : nullptr;
    if (!view) {
        rhinohost::print("CaptureView: there is no active view\n");
        return false;
    }
    CRhinoDib dib;
    if (!drawPicture(*view, dib)) {
        rhinohost::print("CaptureView: the view could not be rendered\n");
        return false;
    }
    dib.WriteToFile(args[0].c_str(), 0);
    // The picture's writer does not report a failed write; the file itself does.
    std::error_code error;
    const std::string text = utf8(args[0]);
    const std::filesystem::path file(std::u8string(text.begin(), text.end()));
    if (!std::filesystem::is_regular_file(file, error)) {
        rhinohost::print("CaptureView: " + utf8(args[0]) + " could not be written (a PNG file name is needed)\n");
        return false;
    }
    rhinohost::print("Captured the view to " + utf8(args[0]) + "\n");
    return true;
}

} // namespace

void registerCaptureViewCommand()
{
    registerHostCommand(L"CaptureView", captureView,
                        "CaptureView FILE   writes the active view as a 256 x 256 PNG picture");
}
