/*
 * Builds the ordered list of archive entries and their total file bytes from the inputs before
 * anything is written. The constructor splits the inputs into consecutive runs, one per Listing,
 * and lists the first run on the calling thread while helper threads list the rest. Each Listing
 * stats its inputs and walks folders depth first, appending through a single point that checks
 * names are UTF-8. The runs are then concatenated in input order, and the first failure in that
 * order is rethrown. A final pass rejects duplicate entry names across the whole plan.
 */
#include "EntryPlan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <thread>
#include <unordered_set>

#include "archive/ArchiveError.h"

namespace archive {

namespace {

std::string inQuotes(const std::string& path)
{
    return "\"" + path + "\"";
}

[[noreturn]] void failWithErrno(const std::string& what, const std::string& path, int error)
{
    throw ArchiveError(what + " " + inQuotes(path) + ": " + std::strerror(error));
}

// Reads a lead byte, then its n continuation bytes into cp. For example, C3 A9 gives n = 1 and cp
// = 3 << 6 | 0x29 = 0xE9, which is accepted. C0 80 decodes to 0, below the minimum of 0x80, and is
// rejected.
bool isUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte, at i + n, must lie inside the text; a truncated sequence fails
        // here.
        if (i + n >= text.size())
            return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Only the text after the last dot counts, compared case-insensitively: "photo.JPG" matches, while
// "a.png.txt" and a name without a dot do not.
bool isPrecompressed(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "png" || ext == "jpg" || ext == "jpeg";
}

// The name an added path goes under: its last element, also when written with a trailing slash.
std::string ownName(const std::string& path)
{
    // "models/cat/" has an empty filename, so its parent "models/cat" gives "cat". An input of "/"
    // still ends with an empty name and is rejected by the caller.
    std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    if (!p.has_filename())
        p = p.parent_path();
    return p.filename().string();
}

} // namespace

// The entries of some of the inputs, in order.
class EntryPlan::Listing {
public:
    void addInput(const ZipJob::Input& input)
    {
        const std::string name = ownName(input.path);
        if (name.empty() || name == "." || name == "..")
            throw ArchiveError("cannot add " + inQuotes(input.path) + ": it has no name of its own");
        // stat follows a link, so an added path that is a link is judged by what it names.
        struct stat st {};
        if (::stat(input.path.c_str(), &st) != 0)
            failWithErrno("cannot add", input.path, errno);
        if (input.directory) {
            if (!S_ISDIR(st.st_mode))
                throw ArchiveError("cannot add " + inQuotes(input.path) + ": not a folder");
            addDirectory(input.path, name, st);
        } else {
            if (!S_ISREG(st.st_mode))
                throw ArchiveError("cannot add " + inQuotes(input.path) + ": not a regular file");
            addFile(input.path, name, st);
        }
    }

    std::vector<PlannedEntry> entries;
    uint64_t totalBytes = 0;
    // Set by the listing thread when it stops at its first throwing input; checked only after
    // every thread has joined.
    std::exception_ptr failure;

private:
    void addFile(const std::string& source, const std::string& name, const struct stat& st);
    void addDirectory(const std::string& source, const std::string& name, const struct stat& st);
    void append(PlannedEntry entry);
};

EntryPlan::EntryPlan(const std::vector<ZipJob::Input>& inputs, unsigned threads)
{
    // Many inputs (a model folder each) are listed on several threads, each a run of consecutive
    // inputs; the first failure in input order is the one reported.
    constexpr size_t kInputsPerThread = 64;
    // For example, 300 inputs and 8 threads give 4 listers, while 10 inputs give 1. A thread count
    // of 0 still yields one lister.
    const size_t listers = std::clamp<size_t>(inputs.size() / kInputsPerThread, 1, std::max(1u, threads));
    std::vector<Listing> listings(listers);
    auto list = [&](size_t i) {
        try {
            // With 300 inputs and 4 listers, run 1 covers 75 to 149. The bounds of consecutive
            // runs meet, so every input is listed exactly once.
            for (size_t k = inputs.size() * i / listers; k < inputs.size() * (i + 1) / listers; ++k)
                listings[i].addInput(inputs[k]);
        } catch (...) {
            listings[i].failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    // Threads already started must be joined before rethrowing: a joinable std::thread that is
    // destroyed terminates the program, and these threads also use listings.
    try {
        for (size_t i = 1; i < listers; ++i)
            helpers.emplace_back(list, i);
    } catch (...) {
        for (auto& helper : helpers)
            helper.join();
        throw;
    }
    list(0);
    for (auto& helper : helpers)
        helper.join();
    size_t count = 0;
    for (const Listing& listing : listings) {
        // A failure is rethrown before any entries are moved, so an earlier run's error wins over
        // a later one.
        if (listing.failure)
            std::rethrow_exception(listing.failure);
        count += listing.entries.size();
        totalBytes_ += listing.totalBytes;
    }
    entries_.reserve(count);
    for (Listing& listing : listings)
        std::move(listing.entries.begin(), listing.entries.end(), std::back_inserter(entries_));

    // The views point into entries_, which is no longer resized after this point. Two inputs such
    // as "a/x" and "b/x" both become "x" and fail here.
    std::unordered_set<std::string_view> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_)
        if (!names.insert(entry.name).second)
            throw ArchiveError("two entries would be named " + inQuotes(entry.name));
}

EntryPlan::~EntryPlan() = default;

void EntryPlan::Listing::append(PlannedEntry entry)
{
    if (!isUtf8(entry.name))
        throw ArchiveError("cannot add " + inQuotes(entry.source) + ": its name is not UTF-8");
    // Folders add 0, because their size stays at its default.
    totalBytes += entry.size;
    entries.push_back(std::move(entry));
}

void EntryPlan::Listing::addFile(const std::string& source, const std::string& name, const struct stat& st)
{
    PlannedEntry entry;
    entry.source = source;
    entry.name = name;
    entry.size = static_cast<uint64_t>(st.st_size);
    entry.modified = st.st_mtime;
    entry.mode = st.st_mode & 07777;
    entry.precompressed = isPrecompressed(name);
    append(std::move(entry));
}

void EntryPlan::Listing::addDirectory(const std::string& source, const std::string& name, const struct stat& st)
{
    PlannedEntry entry;
    entry.source = source;
    entry.name = name + "/";
    entry.directory = true;
    entry.modified = st.st_mtime;
    entry.mode = st.st_mode & 07777;
    // The folder is appended before its children are read, so it precedes its content.
    append(std::move(entry));

    DIR* dir = ::opendir(source.c_str());
    if (!dir)
        failWithErrno("cannot read the folder", source, errno);
    struct Child {
        std::string name;
        struct stat st;
    };
    std::vector<Child> children;
    // readdir returns null both at the end and on error; errno, cleared before every call, is what
    // tells the two apart.
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
            children.push_back({d->d_name, {}});
        errno = 0;
    }
    int error = errno;
    if (error) {
        ::closedir(dir);
        failWithErrno("cannot read the folder", source, error);
    }
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.name < b.name; });

    // One status read a child, relative to the open folder; a second only for a link, which
    // counts as the file it names (linked folders are left out, so no loop can form).
    const int fd = ::dirfd(dir);
    // Links that are dangling, or that name a folder or anything other than a regular file, stay
    // out of the plan.
    std::vector<bool> keep(children.size(), true);
    for (size_t i = 0; i < children.size(); ++i) {
        Child& child = children[i];
        if (::fstatat(fd, child.name.c_str(), &child.st, AT_SYMLINK_NOFOLLOW) != 0) {
            error = errno;
            ::closedir(dir);
            failWithErrno("cannot read", source + "/" + child.name, error);
        }
        if (S_ISLNK(child.st.st_mode))
            keep[i] = ::fstatat(fd, child.name.c_str(), &child.st, 0) == 0 && S_ISREG(child.st.st_mode);
    }
    ::closedir(dir);

    // Recursion starts only after closedir, so at most one folder handle is open at any depth.
    for (size_t i = 0; i < children.size(); ++i) {
        const Child& child = children[i];
        if (!keep[i])
            continue;
        const std::string path = source + "/" + child.name;
        // Other kinds of child, such as devices, sockets and pipes, are skipped without an error.
        if (S_ISDIR(child.st.st_mode))
            addDirectory(path, name + "/" + child.name, child.st);
        else if (S_ISREG(child.st.st_mode))
            addFile(path, name + "/" + child.name, child.st);
    }
}

} // namespace archive
