// Plug-in base classes. Rhino talks to a plug-in through its one plug-in object.
#pragma once

#include "opennurbs.h"
#include "windows.h"

class CRhinoPlugIn {
public:
    enum plug_in_load_time {
        load_plug_in_when_needed = 0,
        load_plug_in_at_startup = 1,
    };
    enum plug_in_type {
        unknown_plug_in = 0,
        render_plug_in,
        file_import_plug_in,
        file_export_plug_in,
        digitizer_plug_in,
        utility_plug_in,
        display_pipeline_plug_in,
    };

    // Constructing the plug-in object (a static object of the library) introduces it to Rhino.
    CRhinoPlugIn();
    virtual ~CRhinoPlugIn();
    CRhinoPlugIn(const CRhinoPlugIn&) = delete;
    CRhinoPlugIn& operator=(const CRhinoPlugIn&) = delete;

    virtual ON_UUID PlugInID() const = 0;
    virtual const wchar_t* PlugInName() const = 0;
    virtual const wchar_t* PlugInVersion() const = 0;
    virtual const wchar_t* PlugInDescription() const;
    virtual plug_in_type PlugInType() const { return unknown_plug_in; }
    virtual BOOL OnLoadPlugIn();
    virtual void OnUnloadPlugIn();
    virtual plug_in_load_time PlugInLoadTime() { return load_plug_in_when_needed; }

    // The folder of the plug-in file.
    bool GetPlugInFolder(ON_wString& folder) const;
    // The plug-in file itself.
    bool GetPlugInFileName(ON_wString& fileName) const;
};

class CRhinoUtilityPlugIn : public CRhinoPlugIn {
public:
    plug_in_type PlugInType() const override { return utility_plug_in; }
};
