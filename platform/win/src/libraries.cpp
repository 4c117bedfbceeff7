// Run-time loading of libraries by path, over the dynamic loader.
#include "windows.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>


namespace {

std::string utf8Path(const wchar_t* path)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The system folder: the folder of this library, where the system's own modules lie beside it.
std::filesystem::path systemFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&systemFolder), &info) == 0 || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

} // namespace

extern "C" HMODULE LoadLibraryW(const wchar_t* fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string file = utf8Path(fileName);
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A bare name is searched for along the library path first, then in the system folder. The
    // loader would find the system folder only through the run path of the library that calls
    // dlopen, and an interposed dlopen (a sanitizer's) makes that caller another library: the
    // system folder is therefore looked in by its own path.
    if (!handle && file.find('/') == std::string::npos) {
        const std::filesystem::path folder = systemFolder();
        if (!folder.empty())
            handle = ::dlopen((folder / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return static_cast<HMODULE>(handle);
}

extern "C" FARPROC GetProcAddress(HMODULE module, const char* procName)
{
    if (!module || !procName)
        return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(module, procName));
}

extern "C" BOOL FreeLibrary(HMODULE module)
{
    return module && ::dlclose(module) == 0 ? TRUE : FALSE;
}
