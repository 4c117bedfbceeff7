/*
 * Implements the application object's printing, window and document lookups, message pumping and
 * version queries by forwarding to the host. Both Print overloads end as UTF-8 text passed to
 * rhinohost::print. It also holds the version check that ends the process when a plug-in calls an
 * SDK member outside the Rhino versions that member belongs to.
 */
#include "rhinoSdkApp.h"

#include "rhinoHost/RhinoHost.h"
#include "winSim.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rhinohost {
CRhinoDoc* activeDoc();
HWND mainHwnd();
CWnd* mainWnd();
} // namespace rhinohost

namespace {

std::string utf8(const std::wstring& text)
{
    return ON_String(ON_wString(text)).str();
}

} // namespace

void CRhinoApp::Print(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    // vsnprintf consumes a va_list, so the sizing pass runs on a copy and the original stays
    // usable for the second pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Adds one byte for the terminator. A negative size from a formatting error still yields a
    // one-byte buffer, and the early return below then skips printing.
    std::vector<char> buffer(static_cast<size_t>(n > 0 ? n : 0) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n <= 0)
        return;
    // Narrow command-line text is in the ANSI code page.
    const int wn = MultiByteToWideChar(CP_ACP, 0, buffer.data(), n, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wn > 0 ? wn : 0), L'\0');
    if (wn > 0)
        MultiByteToWideChar(CP_ACP, 0, buffer.data(), n, wide.data(), wn);
    rhinohost::print(utf8(wide));
}

void CRhinoApp::Print(const wchar_t* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::wstring text = winsim::formatWide(format, args);
    va_end(args);
    rhinohost::print(utf8(text));
}

HWND CRhinoApp::MainWnd() { return rhinohost::mainHwnd(); }

CWnd* CRhinoApp::GetMainWnd() { return rhinohost::mainWnd(); }

CRhinoDoc* CRhinoApp::ActiveDoc() { return rhinohost::activeDoc(); }

// Runs every pending GLib main-context event without blocking, and reports whether at least one
// ran.
bool CRhinoApp::PumpMessage()
{
    bool any = false;
    while (g_main_context_iteration(nullptr, FALSE))
        any = true;
    return any;
}

namespace rhinohost {

void requireVersionMember(const char* member, int firstVersion, int lastVersion)
{
    const int version = rhinoMajorVersion();
    if (version >= firstVersion && version <= lastVersion)
        return;
    // Builds the version text for the message. First 7 and last 7 gives "only in Rhino 7"; first 7
    // with last at or past kLatestVersion gives "only in Rhino 7 and later"; 6 to 7 gives "only in
    // Rhino 6 to 7".
    const std::string versions = firstVersion == lastVersion ? "only in Rhino " + std::to_string(firstVersion)
                                 : lastVersion >= kLatestVersion
                                     ? "only in Rhino " + std::to_string(firstVersion) + " and later"
                                     : "only in Rhino " + std::to_string(firstVersion) + " to " +
                                           std::to_string(lastVersion);
    std::fprintf(stderr, "rhinohost: %s is not a member of Rhino %d's SDK (%s): a plug-in built for Rhino %d "
                         "must not call it\n",
                 member, version, versions.c_str(), version);
    std::fflush(stderr);
    // Ends the process instead of returning, so the out-of-range member never runs.
    std::abort();
}

} // namespace rhinohost

CRhinoApp& RhinoApp()
{
    // A function-local static: one application object, built on first use.
    static CRhinoApp app;
    return app;
}

ON_wString RhinoVersion::VersionQuartetString() { return ON_wString(rhinohost::rhinoVersionQuartet()); }

int RhinoVersion::MajorVersion() { return rhinohost::rhinoMajorVersion(); }

int RhinoMessageBox(const wchar_t* text, const wchar_t* title, UINT flags)
{
    // Null text or a null title becomes empty text before the modal question is asked.
    return winsim::askModal({"RhinoMessageBox", text ? text : L"", title ? title : L"", flags});
}
