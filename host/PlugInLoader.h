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
    rhinohost::ModuleRegistration registration_;
    PlugInDeclaration declaration_;
};
