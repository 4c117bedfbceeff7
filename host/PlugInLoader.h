// Loads a plug-in library the way Rhino does on Windows: open the library (its static objects
// are constructed), read its declaration, start its MFC application, then call OnLoadPlugIn;
// unload in the reverse order, with ExitInstance before the library's static destructors.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "rhinoHost/RhinoHost.h"

class CWinApp;

struct PlugInDeclaration {
    std::wstring name;
    std::wstring id;
    std::string version;
    std::wstring description;
    int sdkVersion = 0;
    int sdkServiceRelease = 0;
    int mfcVersion = 0;
    int mscVersion = 0;
    bool usesMfc = false;
};

class LoadedPlugIn {
public:
    LoadedPlugIn() = default;
    LoadedPlugIn(const LoadedPlugIn&) = delete;
    LoadedPlugIn& operator=(const LoadedPlugIn&) = delete;
    ~LoadedPlugIn();

    // Throws std::runtime_error naming the file and the problem; nothing stays loaded then.
    void load(const std::filesystem::path& file);
    void unload();
    // As unload(), when the host exits. In a build with the leak checker the library stays mapped:
    // the check runs at the very end of the process and can name the plug-in's frames only while
    // its code is still there. Its static objects are then destroyed by the exit itself.
    void unloadAtExit();

    bool isLoaded() const { return handle_ != nullptr; }
    CRhinoPlugIn* plugIn() const { return registration_.plugIn; }
    CWinApp* application() const { return app_; }
    const PlugInDeclaration& declaration() const { return declaration_; }
    const rhinohost::ModuleRegistration& registration() const { return registration_; }

private:
    void readDeclaration();
    void closeLibrary();

    void* handle_ = nullptr;
    CWinApp* app_ = nullptr;
    bool appStarted_ = false;
    bool plugInLoaded_ = false;
    bool keepMapped_ = false;
    rhinohost::ModuleRegistration registration_;
    PlugInDeclaration declaration_;
};
