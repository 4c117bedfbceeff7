#include "CaptureViewCommand.h"

#include <filesystem>
#include <string>
#include <vector>

#include "HostCommands.h"
#include "geometry/q7ViewSnapshot.h"
#include "rhinoHost/RhinoHost.h"

namespace {

std::string utf8(const std::wstring& text) { return ON_String(ON_wString(text)).str(); }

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
    if (!captureViewSnapshot(view, args[0])) {
        rhinohost::print("CaptureView: the view could not be rendered\n");
        return false;
    }
    // The capture does not report a failed write (the export packs whatever is there); the
    // command does.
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
