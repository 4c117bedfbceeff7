/*
 * Gives each user one client id, kept in the cid file of the configuration folder and made there
 * on first need. clientId caches the id for the process. storedId reads the file first; if it
 * holds no valid id, it writes a fresh id to a temporary file and links that file into place.
 */
#include "ClientId.h"

#include "Environment.h"
#include "Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <unistd.h>

namespace q7plugin {

namespace {

constexpr size_t kLength = 32;

bool isClientId(const std::string& text)
{
    // Any other text counts as no id, including an empty or missing file.
    return text.size() == kLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string freshId()
{
    std::random_device device;
    std::string id;
    // Four rounds of eight zero-padded hex digits make the 32 characters.
    for (size_t i = 0; i < kLength / 8; ++i)
        id += fmt::format("{:08x}", device());
    return id;
}

std::string readId(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string text;
    // Only the first line is read, which drops the newline the writer adds; a missing file gives
    // an empty string.
    std::getline(in, text);
    return text;
}

// Creates the file only when it does not exist yet: link() refuses an existing name, so two
// processes starting together agree on the first one's id.
std::string storedId()
{
    const std::filesystem::path dir = environment::configDirectory();
    if (dir.empty()) {
        logWarning("no configuration folder (HOME is not set); the client id lasts for this process only");
        return freshId();
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / "cid";
    if (std::string existing = readId(file); isClientId(existing))
        return existing;

    const std::string id = freshId();
    // The pid in the name keeps processes that start together from writing the same temporary
    // file.
    const std::filesystem::path temporary = dir / fmt::format("cid.{}.part", ::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
        if (!out.flush()) {
            logWarning("cannot write {}; the client id lasts for this process only", temporary.string());
            return id;
        }
    }
    if (::link(temporary.c_str(), file.c_str()) != 0) {
        if (errno == EEXIST) {
            // Another process linked its file first: its id wins if valid, otherwise this id
            // replaces the file.
            if (std::string existing = readId(file); isClientId(existing)) {
                std::filesystem::remove(temporary, ec);
                return existing;
            }
            logWarning("{} does not hold a client id; it is replaced", file.string());
            std::filesystem::rename(temporary, file, ec);
            return id;
        }
        // On any other failure the file stays absent, and this id lasts only for this process.
        logWarning("cannot create {}: {}", file.string(), std::strerror(errno));
    }
    std::filesystem::remove(temporary, ec);
    return id;
}

} // namespace

std::string clientId()
{
    static std::once_flag once;
    static std::string id;
    // The file is read or written once per process; concurrent first callers wait for that call.
    std::call_once(once, [] { id = storedId(); });
    return id;
}

} // namespace q7plugin
