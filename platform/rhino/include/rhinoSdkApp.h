// The Rhino application.
#pragma once

#include "opennurbs.h"
#include "windows.h"

class CRhinoDoc;
class CRhinoView;
class CWnd;

class CRhinoApp {
public:
    // Writes to the command line; printf-style. The narrow form reads text in the ANSI code page;
    // in the wide form "%s" takes a wide string.
    void Print(const char* format, ...);
    void Print(const wchar_t* format, ...);

    HWND MainWnd();
    CWnd* GetMainWnd();
    CRhinoDoc* ActiveDoc();
    // The active document's active view; null when there is none.
    CRhinoView* ActiveView();
    // The render plug-in that renders by default: its mapping references are the ones used.
    ON_UUID GetDefaultRenderApp() const;

    // Processes pending user-interface work without waiting when there is none.
    bool PumpMessage();

    // Rhino 6 only: the status-bar progress meter is the application's (later versions give each
    // document its own). User-interface thread only. Start returns 1; Pos returns the new position
    // (absolute, or moved by position when absolute is false). Declared for every version, so that
    // a source compiles to the same text whichever version it is built for; a host of Rhino 7 or 8
    // has no such members and ends the process with a message naming the one called.
    int StatusBarProgressMeterStart(int lowerLimit, int upperLimit, const wchar_t* label = nullptr,
                                    bool embedLabel = true, bool showPercent = true);
    int StatusBarProgressMeterPos(int position, bool absolute = true);
    void StatusBarProgressMeterEnd();
};

CRhinoApp& RhinoApp();

class RhinoVersion {
public:
    // "major.minor.build.revision" of the running Rhino.
    static ON_wString VersionQuartetString();
    static int MajorVersion();
};

// A modal message box owned by Rhino's main window; returns IDOK, IDCANCEL, IDYES or IDNO.
int RhinoMessageBox(const wchar_t* text, const wchar_t* title, UINT flags);

// Id of the renderer whose render materials and custom render meshes the document's objects use.
ON_UUID RhinoDefaultRendererId();
