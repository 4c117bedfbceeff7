// Named mutexes as kernel objects shared between processes. A name maps to a lock file; every
// handle holds a shared lock on it, so the object lives exactly as long as some process holds a
// handle, and a creator learns from an exclusive probe whether anybody else holds one.
#include "windows.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_set>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct KernelObject {
    int fd = -1;
};

// The process's handle table: a handle stays in it from its creation to CloseHandle, so a handle
// its creator never stores (one held for the life of the process) is still the process's own, as
// on Windows. Never destroyed: handles may be closed while static objects are torn down.
class HandleTable {
public:
    static HandleTable& instance()
    {
        static HandleTable* table = new HandleTable;
        return *table;
    }

    HANDLE add(KernelObject* object)
    {
        const std::lock_guard lock(mutex_);
        open_.insert(object);
        return object;
    }

    // False for a handle that is not open.
    bool remove(KernelObject* object)
    {
        const std::lock_guard lock(mutex_);
        return open_.erase(object) == 1;
    }

private:
    std::mutex mutex_;
    std::unordered_set<KernelObject*> open_; // guarded by mutex_
};

std::filesystem::path objectFolder()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec))
        return "/dev/shm";
    return std::filesystem::temp_directory_path(ec);
}

// The name is hex-encoded so that no text can reach outside the folder.
std::filesystem::path lockFileFor(const wchar_t* name)
{
    std::string file = "q7win-mutex-";
    for (const wchar_t* p = name; *p; ++p) {
        char hex[12];
        std::snprintf(hex, sizeof hex, "%x.", static_cast<unsigned>(*p));
        file += hex;
    }
    return objectFolder() / file;
}

} // namespace

extern "C" HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL, const wchar_t* name)
{
    if (!name || !*name) {
        // An unnamed mutex is private to this process: nothing to share.
        SetLastError(ERROR_SUCCESS);
        return HandleTable::instance().add(new KernelObject{});
    }
    const std::string path = lockFileFor(name).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::flock(fd, LOCK_SH);
    SetLastError(alone ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return HandleTable::instance().add(new KernelObject{fd});
}

extern "C" BOOL CloseHandle(HANDLE handle)
{
    auto* object = static_cast<KernelObject*>(handle);
    if (!object || !HandleTable::instance().remove(object))
        return FALSE;
    if (object->fd >= 0)
        ::close(object->fd);
    delete object;
    return TRUE;
}
