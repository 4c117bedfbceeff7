/*
 * Checks the path, loads it with dlopen and resolves the one exported factory, whose engines come
 * from the loaded code that the destructor unloads.
 */
#include "archive/ArchiveLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "archive/ArchiveError.h"

namespace archive {

ArchiveLibrary::ArchiveLibrary(const std::string& utf8Path) : path_(utf8Path)
{
    struct stat st {};
    // Stat first, so a missing path or a folder gets its own message before dlopen's.
    if (::stat(utf8Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw ArchiveError("compression library not found: \"" + utf8Path + "\"");
    // RTLD_NOW resolves every symbol now, so an incomplete library fails here, not mid-run.
    handle_ = ::dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        throw ArchiveError("cannot load the compression library \"" + utf8Path + "\": " + (why ? why : "unknown error"));
    }
    create_ = reinterpret_cast<Q7ZipCreateEngineFn>(::dlsym(handle_, Q7ZIP_CREATE_ENGINE_SYMBOL));
    if (!create_) {
        ::dlclose(handle_);
        throw ArchiveError("\"" + utf8Path + "\" is not a usable compression library");
    }
}

ArchiveLibrary::~ArchiveLibrary()
{
    ::dlclose(handle_);
}

std::unique_ptr<ZipEngine> ArchiveLibrary::createEngine() const
{
    std::unique_ptr<ZipEngine> engine(create_(kZipEngineInterfaceVersion));
    // The factory returns null when its version differs from this build's.
    if (!engine)
        throw ArchiveError("the compression library \"" + path_ + "\" belongs to another version");
    return engine;
}

} // namespace archive
