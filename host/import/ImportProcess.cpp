#include "ImportProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "ImportContext.h"

namespace rhinoimport {

namespace {

// What the host keeps of the importer's output; the rest is read and dropped.
constexpr size_t kMaxOutput = 256 * 1024;

std::optional<long long> positiveSetting(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*end || value <= 0)
        return std::nullopt;
    return value;
}

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string megabytes(size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Both ends close on exec; the child's copies are made with dup2, which clears that flag.
bool makePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ImportProcess::Limits ImportProcess::defaultLimits()
{
    Limits limits;
    if (const auto mb = positiveSetting("RHINOHOST_IMPORT_MEMORY_MB"); mb && *mb < (1LL << 30))
        limits.memoryBytes = static_cast<size_t>(*mb) << 20;
    if (const auto seconds = positiveSetting("RHINOHOST_IMPORT_SECONDS"); seconds && *seconds < 86400) {
        limits.cpuSeconds = static_cast<int>(*seconds);
        limits.waitSeconds = 2 * limits.cpuSeconds;
    }
    return limits;
}

bool ImportProcess::memoryLimited()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

std::filesystem::path ImportProcess::defaultImporter()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path() : self.parent_path()) / "rhinohost-import";
}

ImportProcess::ImportProcess(const std::filesystem::path& model, const Limits& limits,
                             const std::filesystem::path& importer)
{
    std::string folder = (std::filesystem::temp_directory_path() / "rhinohost-import-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        m_error = std::string("cannot make a folder for the import: ") + std::strerror(errno);
        return;
    }
    m_folder = folder;
    run(model, limits, importer);
}

ImportProcess::~ImportProcess()
{
    if (!m_folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
}

void ImportProcess::run(const std::filesystem::path& model, const Limits& limits,
                        const std::filesystem::path& importer)
{
    const std::filesystem::path scene = m_folder / "scene.json";
    // Everything the child needs is made before fork: between fork and exec it only makes calls
    // that are safe in a copy of a process with other threads.
    std::string program = utf8Path(importer), modelArg = utf8Path(model), sceneArg = utf8Path(scene);
    char* const argv[] = {program.data(), modelArg.data(), sceneArg.data(), nullptr};
    const bool limitMemory = memoryLimited();
    const rlimit memory{limits.memoryBytes, limits.memoryBytes};
    const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
    const rlimit noCore{0, 0};
    // The scene text of a model is a few times its size in memory at most.
    const rlimit fileSize{limits.memoryBytes * 4, limits.memoryBytes * 4};

    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (!makePipe(out) || !makePipe(err)) {
        m_error = std::string("cannot start the importer: ") + std::strerror(errno);
        closeFd(out[0]), closeFd(out[1]), closeFd(err[0]), closeFd(err[1]);
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
            ::_exit(126);
        // Nothing else of the host's (sockets, documents) reaches the importer, nor the host's
        // ignoring of the file-size signal: an importer that writes past its limit ends there.
        ::close_range(3, ~0U, 0);
        ::signal(SIGXFSZ, SIG_DFL);
        if ((limitMemory && ::setrlimit(RLIMIT_AS, &memory) != 0) || ::setrlimit(RLIMIT_CPU, &cpu) != 0 ||
            ::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            ::_exit(126);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    closeFd(out[1]);
    closeFd(err[1]);
    if (pid < 0) {
        m_error = std::string("cannot start the importer: ") + std::strerror(errno);
        closeFd(out[0]), closeFd(err[0]);
        return;
    }

    // Reads what the importer says until it has closed both pipes (it has ended) or the time is up.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(limits.waitSeconds);
    std::string said[2];
    int fds[2] = {out[0], err[0]};
    bool late = false;
    while (fds[0] >= 0 || fds[1] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd polled[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        const int ready = ::poll(polled, 2, static_cast<int>(std::min<long long>(left, 60000)));
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i] < 0 || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[8192];
            const ssize_t n = ::read(fds[i], buffer, sizeof buffer);
            if (n > 0) {
                if (said[i].size() < kMaxOutput)
                    said[i].append(buffer, std::min(static_cast<size_t>(n), kMaxOutput - said[i].size()));
            } else if (n == 0 || errno != EINTR) {
                closeFd(fds[i]);
            }
        }
    }
    closeFd(fds[0]);
    closeFd(fds[1]);
    if (late)
        ::kill(pid, SIGKILL);
    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Where children are reaped without being waited for, the end of the importer is unknown:
    // its scene file, written whole or not at all, tells whether it finished.
    if (waited < 0)
        status = std::filesystem::is_regular_file(scene) ? 0 : (1 << 8);

    const std::string limitsText = " (an import may take " + megabytes(limits.memoryBytes) + " of memory and " +
                                   std::to_string(limits.cpuSeconds) + " s)";
    if (late) {
        m_error = "the import did not finish within " + std::to_string(limits.waitSeconds) + " s";
    } else if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        m_error = signal == SIGXCPU || signal == SIGKILL
                      ? "the import took more than " + std::to_string(limits.cpuSeconds) + " s of processor time"
                      : std::string("the importer failed on the model (") + ::strsignal(signal) + ")" + limitsText;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        m_error = "the importer " + utf8Path(importer) + " cannot be run";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The reason is the importer's last line; a library may have said other things before.
        std::string reason = trimmed(said[1]);
        if (const size_t newline = reason.rfind('\n'); newline != std::string::npos)
            reason.erase(0, newline + 1);
        m_error = reason.empty() ? "the importer failed on the model" + limitsText : reason;
    } else if (!std::filesystem::is_regular_file(scene)) {
        m_error = "the importer wrote no document";
    } else {
        m_scene = scene;
        std::istringstream lines(said[0]);
        for (std::string line; std::getline(lines, line);)
            if (!trimmed(line).empty())
                m_warnings.push_back(trimmed(line));
    }
}

} // namespace rhinoimport
