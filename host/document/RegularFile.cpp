/*
 * Reads a whole regular file into a string without ever waiting on a pipe or device: it opens with
 * O_NONBLOCK, checks the type with fstat on that same descriptor, clears the flag, then reads in
 * 64 KiB chunks until end of file. `content` is replaced only after a complete read; on any
 * failure it keeps its old value.
 */
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileRead readRegularFile(const std::filesystem::path& file, std::string& content)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FileRead::Unreadable;
    struct stat info {};
    FileRead result = FileRead::Read;
    if (::fstat(fd, &info) != 0) {
        result = FileRead::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        result = FileRead::NotRegular;
    } else {
        // A regular file never blocks; the flag goes so that no file system sees it.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        std::string text;
        char buffer[65536];
        for (;;) {
            // EINTR only retries the read; any other error stops with Unreadable and leaves the
            // partial text unused.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<size_t>(n));
            } else if (n == 0) {
                content = std::move(text);
                break;
            } else if (errno != EINTR) {
                result = FileRead::Unreadable;
                break;
            }
        }
    }
    ::close(fd);
    return result;
}
