/*
 * Gives each user one secret of 64 lowercase hex digits, kept in a private file in the
 * configuration folder. loadUserSecret reads the file when it exists. Otherwise it writes a fresh
 * secret under a temporary name, links it into place, and reads back whichever secret won.
 * readSecret refuses links, non-regular files, another user's files and files that others may
 * read, and sameSecret compares two secrets.
 */
#include "q7wire/UserSecret.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace q7wire {

namespace {

constexpr size_t kSecretDigits = 64;

bool isSecret(std::string_view text)
{
    return text.size() == kSecretDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string freshSecret()
{
    std::random_device device; // the kernel's random source
    std::string secret;
    // Each call gives 32 random bits as 8 hex digits, so 8 calls make the 64.
    while (secret.size() < kSecretDigits)
        secret += fmt::format("{:08x}", device());
    return secret;
}

std::string failure(const std::filesystem::path& file, const char* what)
{
    return fmt::format("{}: {}: {}", file.string(), what, std::strerror(errno));
}

// Reads the secret without following a link, and only from a private file of this user.
std::string readSecret(const std::filesystem::path& file)
{
    // Not blocking: a named pipe in its place fails the regular-file check instead of waiting.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw SecretError(failure(file, "cannot read the secret"));
    struct stat info {};
    // Room for 64 digits, a newline and one more byte, so longer content reads as 66 bytes and
    // fails isSecret.
    char text[kSecretDigits + 2] = {};
    const bool stated = ::fstat(fd, &info) == 0;
    const ssize_t n = stated && S_ISREG(info.st_mode) ? ::read(fd, text, sizeof text) : -1;
    ::close(fd);
    if (!stated || !S_ISREG(info.st_mode))
        throw SecretError(fmt::format("{}: the secret is not a regular file", file.string()));
    // The checks use the fstat of the opened descriptor, so they describe the very file that was
    // read.
    if (info.st_uid != ::geteuid())
        throw SecretError(fmt::format("{}: the secret belongs to another user", file.string()));
    // Any group or other permission bit refuses the file: mode 0644 gives 044 and is refused,
    // while 0600 passes.
    if ((info.st_mode & 077) != 0)
        throw SecretError(fmt::format("{}: others may read the secret (mode {:o}); remove the file so that a new one is made",
                                      file.string(), info.st_mode & 0777));
    std::string_view secret(text, n > 0 ? static_cast<size_t>(n) : 0);
    if (!secret.empty() && secret.back() == '\n')
        secret.remove_suffix(1);
    if (!isSecret(secret))
        throw SecretError(fmt::format("{}: the file holds no secret; remove it so that a new one is made", file.string()));
    return std::string(secret);
}

} // namespace

std::filesystem::path userConfigFolder()
{
    // A variable set to an empty string counts as unset; with neither set, the empty path makes
    // loadUserSecret fail.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::filesystem::path(config) / "q7";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "q7";
    return {};
}

std::filesystem::path userSecretFile()
{
    const std::filesystem::path folder = userConfigFolder();
    return folder.empty() ? folder : folder / "renderer.secret";
}

std::string loadUserSecret(const std::filesystem::path& file)
{
    if (file.empty())
        throw SecretError("no configuration folder for the renderer's secret (neither XDG_CONFIG_HOME nor HOME is set)");
    struct stat existing {};
    // lstat does not follow a link, so a link at this name also goes to readSecret, whose
    // O_NOFOLLOW open refuses it.
    if (::lstat(file.c_str(), &existing) == 0)
        return readSecret(file);

    // Written whole under a name of its own with mode 0600, then linked to the final name, which
    // fails when another process made it first: then that one's secret holds.
    std::error_code ec;
    // A failure here is ignored: the open below then fails and reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    // A name no other process or thread picks, so O_EXCL never meets another's file.
    const std::filesystem::path temporary = file.string() + fmt::format(".{}.{}.part", ::getpid(), freshSecret().substr(0, 16));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw SecretError(failure(temporary, "cannot make the secret"));
    const std::string text = freshSecret() + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        throw SecretError(failure(temporary, "cannot write the secret"));
    }
    const bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
    // errno is kept because unlink may change it, and failure() reads errno.
    const int linkError = errno;
    ::unlink(temporary.c_str());
    // EEXIST means another process linked its secret first; that file is then read instead.
    if (!linked && linkError != EEXIST) {
        errno = linkError;
        throw SecretError(failure(file, "cannot make the secret"));
    }
    return readSecret(file);
}

bool sameSecret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Every byte is visited and differences only accumulate, so the time taken does not depend on
    // where the first difference lies.
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace q7wire
