// Run-time loading of libraries by path, over the dynamic loader.
#include "windows.h"

#include <dlfcn.h>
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

} // namespace

extern "C" HMODULE LoadLibraryW(const wchar_t* fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* handle = ::dlopen(utf8Path(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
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
