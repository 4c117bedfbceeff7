// The plug-in object through which Rhino talks to Q7 Tidelink. One static instance; everything
// here runs on Rhino's user-interface thread.
#pragma once

#include "rhinoSdk.h"

class CQ7TidelinkPlugIn : public CRhinoUtilityPlugIn {
public:
    CQ7TidelinkPlugIn();
    ~CQ7TidelinkPlugIn() override;

    ON_UUID PlugInID() const override;
    const wchar_t* PlugInName() const override;
    const wchar_t* PlugInVersion() const override;
    BOOL OnLoadPlugIn() override;
    void OnUnloadPlugIn() override;
    plug_in_load_time PlugInLoadTime() override;

    // "<name> <version> (<build stamp>) \n", the line printed at load and by the Version command.
    ON_wString aboutLine() const;

private:
    ON_wString m_version;
};

// Formats the text with "{}" and hands it with a line end to the command line.
void printLine(const char* text);
