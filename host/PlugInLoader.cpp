/*
 * Opens a plug-in library with dlopen, bracketed by rhinohost's module-load calls, so that the
 * plug-in object registered by the library's static constructors is captured. The MFC application
 * those constructors make is taken through mfchost. Loading then reads the exported declaration,
 * starts the application and calls OnLoadPlugIn; the flags appStarted_ and plugInLoaded_ record
 * which steps were done, so unload undoes only those. Any failure during load unloads and
 * rethrows.
 */
#include "PlugInLoader.h"

#include <dlfcn.h>
#include <stdexcept>

#include "afxwin.h"
#include "mfcHost.h"
#include "winSim.h"

// Set in a build with AddressSanitizer (GCC defines __SANITIZE_ADDRESS__, clang answers
// __has_feature), whose leak checker runs at exit.
#if defined(__SANITIZE_ADDRESS__)
#define Q7_LEAK_CHECK_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define Q7_LEAK_CHECK_AT_EXIT 1
#endif
#endif

namespace {

// True only in a build with the leak checker; it decides whether unloadAtExit leaves the library
// mapped.
constexpr bool kLeakCheckAtExit =
#ifdef Q7_LEAK_CHECK_AT_EXIT
    true;
#else
    false;
#endif

// Each export is a function with no arguments that returns the value. A missing symbol throws, so
// a library that lacks any of the exports read here is rejected.
template <typename T>
T readExport(void* handle, const char* name, const std::filesystem::path& file)
{
    void* symbol = ::dlsym(handle, name);
    if (!symbol)
        throw std::runtime_error(file.string() + ": not a Rhino plug-in (no " + name + ")");
    return reinterpret_cast<T (*)()>(symbol)();
}

// A null export becomes an empty text.
std::wstring text(const wchar_t* s) { return s ? s : L""; }

} // namespace

// Destruction unloads, so a plug-in loaded by this object is torn down with it.
LoadedPlugIn::~LoadedPlugIn() { unload(); }

void LoadedPlugIn::load(const std::filesystem::path& file)
{
    // The bracket opens before dlopen because the static constructors run inside dlopen.
    rhinohost::beginModuleLoad(file);
    // Called once before dlopen with its result dropped, so that the call after dlopen gives only
    // an application constructed during this load.
    mfchost::takeConstructedApp();
    // RTLD_NOW makes unresolved symbols fail here rather than later. RTLD_LOCAL keeps each
    // plug-in's identically named Rhino exports out of the global scope, and dlsym on this handle
    // then finds this library's own.
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The bracket is closed even when dlopen failed.
    registration_ = rhinohost::endModuleLoad();
    if (!handle_) {
        const char* why = ::dlerror();
        throw std::runtime_error(file.string() + ": cannot open the plug-in (" + (why ? why : "unknown error") + ")");
    }
    app_ = mfchost::takeConstructedApp();
    try {
        readDeclaration();
        if (!registration_.plugIn)
            throw std::runtime_error(file.string() + ": the library constructs no plug-in object");
        // MFC's DLL start-up.
        if (app_) {
            app_->m_hInstance = static_cast<HINSTANCE>(handle_);
            // Set before InitInstance, so ExitInstance still runs on unload if InitInstance fails.
            appStarted_ = true;
            // wx starts GTK itself, on the display opened here (with the retries of the stand-in);
            // GTK must not have started before, or it refuses wx's request to keep the locale.
            winsim::openDisplay();
            if (!app_->InitInstance())
                throw std::runtime_error(file.string() + ": the plug-in's application failed to start");
        }
        if (!registration_.plugIn->OnLoadPlugIn())
            throw std::runtime_error(file.string() + ": the plug-in refused to load");
        plugInLoaded_ = true;
    } catch (const std::exception& e) {
        // The message is copied before unload because an exception thrown by plug-in code may keep
        // its text in the library that unload closes; the rethrow uses only host types.
        const std::string why = e.what();
        unload();
        throw std::runtime_error(why);
    }
}

// Every listed export must exist. The developer and update entries are read only to require them,
// and their values are dropped.
void LoadedPlugIn::readDeclaration()
{
    const auto& file = registration_.file;
    declaration_.name = text(readExport<const wchar_t*>(handle_, "RhinoPlugInName", file));
    declaration_.id = text(readExport<const wchar_t*>(handle_, "RhinoPlugInId", file));
    const char* version = readExport<const char*>(handle_, "RhinoPlugInVersion", file);
    declaration_.version = version ? version : "";
    declaration_.description = text(readExport<const wchar_t*>(handle_, "RhinoPlugInDescription", file));
    for (const char* name : {"RhinoPlugInDeveloperOrganization", "RhinoPlugInDeveloperAddress",
                             "RhinoPlugInDeveloperCountry", "RhinoPlugInDeveloperPhone", "RhinoPlugInDeveloperFax",
                             "RhinoPlugInDeveloperEmail", "RhinoPlugInDeveloperWebsite", "RhinoPlugInUpdateURL"})
        readExport<const wchar_t*>(handle_, name, file);
    declaration_.sdkVersion = readExport<int>(handle_, "RhinoPlugInSdkVersion", file);
    declaration_.sdkServiceRelease = readExport<int>(handle_, "RhinoPlugInSdkServiceRelease", file);
    declaration_.mfcVersion = readExport<int>(handle_, "RhinoPlugInMfcVersion", file);
    declaration_.mscVersion = readExport<int>(handle_, "RhinoPlugInMscVersion", file);
    declaration_.usesMfc = readExport<bool>(handle_, "RhinoPlugInUsesMfc", file);
}

void LoadedPlugIn::unload()
{
    // Without a handle there is nothing to undo, so repeated calls, or calls after a failed
    // dlopen, do nothing.
    if (!handle_)
        return;
    // OnUnloadPlugIn runs only after OnLoadPlugIn has succeeded.
    if (plugInLoaded_ && registration_.plugIn)
        registration_.plugIn->OnUnloadPlugIn();
    plugInLoaded_ = false;
    // MFC's DLL end: ExitInstance runs before any static object of the library is destroyed.
    if (app_ && appStarted_)
        app_->ExitInstance();
    appStarted_ = false;
    closeLibrary();
}

void LoadedPlugIn::unloadAtExit()
{
    keepMapped_ = kLeakCheckAtExit;
    unload();
}

// Fields are cleared before dlclose so that none of them still points into the unmapped library;
// declaration_ is kept.
void LoadedPlugIn::closeLibrary()
{
    void* handle = handle_;
    handle_ = nullptr;
    app_ = nullptr;
    registration_ = {};
    if (!keepMapped_)
        ::dlclose(handle);
}
