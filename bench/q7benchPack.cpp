// q7bench-pack: packing an export's working folder into a ZIP container, our writer against 7-Zip.
//
// From a fixed seed it makes a working folder shaped like an export of about 300 MB: model folders
// with "info.json", "1.q7Mesh" (Q7Plugin's model file: corner-expanded triangles of varied sizes, a
// few large), "q7material.xml" and JPEG/PNG textures from a shared pool copied into the models that
// use them; "groupInfo.json" and "icon.png" at the top. Then, interleaved, it packs the folder three
// times with our writer (library "7z.dll" from this program's folder) and three times with
// `7zz a -tzip -mmt=N OUT ./*` run inside the folder, both on N = hardware threads, each run in a
// child process whose peak memory is taken from the kernel. Both archives are checked with `7zz t`.
// Then two folders shaped like other exports, packed three times each by our writer: 1e4 small
// models (30,002 files), against one thread reading every file; and twelve large models of M MB in
// all, against libdeflate at our level on N threads compressing the same bytes from memory.
//
// Usage: q7bench-pack [--mb M] [--threads N] [--chunk-kib K] [--dir FOLDER] [--keep]
// (--chunk-kib: our writer's chunk size; its default otherwise.)
// It prints "pack/7zz at M MB: time T, size S" (medians of our time over 7-Zip's; bytes of our
// archive over 7-Zip's), "pack/read at 1e4 small models: R" and, last, "pack/deflate limit at M MB:
// T" (medians of our time over the limit's).
#include "archive/ArchiveLibrary.h"
#include "archive/ZipWriter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <libdeflate.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    uint64_t megabytes = 300;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    uint64_t chunk = 0;  // the writer's default
    fs::path dir;
    bool keep = false;
};

void put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void putF(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void putText(std::string& out, const std::string& text)
{
    put32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

std::string guidText(std::mt19937_64& rng)
{
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            s += '-';
        s += hex[rng() % 16];
    }
    return s;
}

// A "1.q7Mesh" of one node holding a bumpy surface of about `triangles` triangles, written as
// plain triangles (three corners each, with normals and texture coordinates), as an export writes.
std::string meshFile(std::mt19937_64& rng, const std::string& id, uint64_t triangles, int columns = 200)
{
    const int rows = static_cast<int>(std::max<uint64_t>(1, triangles / (2 * columns)));
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    const float scale = 1.0f + static_cast<float>(rng() % 100);
    // Vertices of a modelled surface: arbitrary floats, each shared by about six triangles.
    const size_t count = static_cast<size_t>((rows + 1) * (columns + 1));
    std::vector<float> heights(count), xs(count), ys(count);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const size_t i = static_cast<size_t>(r * (columns + 1) + c);
            heights[i] = std::sin(static_cast<float>(r) * 0.1f) * std::cos(static_cast<float>(c) * 0.07f) * scale +
                         jitter(rng) * 0.01f * scale;
            xs[i] = (static_cast<float>(c) + jitter(rng) * 0.2f) * 2.5f * scale;
            ys[i] = (static_cast<float>(r) + jitter(rng) * 0.2f) * 2.5f * scale;
        }

    std::string payload;
    put32(payload, 1);          // one operation
    payload += char(1);         // node
    putText(payload, id);
    for (int i = 0; i < 16; ++i)
        putF(payload, i % 5 == 0 ? 1.0f : 0.0f);
    payload += char(1);
    put32(payload, 1);          // one mesh
    payload += char(2);         // plain triangles
    putText(payload, "Material_" + std::to_string(rng() % 7) + "_4f2a");
    put32(payload, 2);
    const uint32_t vertices = static_cast<uint32_t>(rows) * columns * 6;
    put32(payload, vertices);
    put32(payload, 0);
    payload += char(1);
    payload += char(1);
    auto corner = [&](int r, int c, auto&& emit) { emit(r, c); };
    auto forCorners = [&](auto&& emit) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                corner(r, c, emit), corner(r, c + 1, emit), corner(r + 1, c + 1, emit);
                corner(r, c, emit), corner(r + 1, c + 1, emit), corner(r + 1, c, emit);
            }
    };
    forCorners([&](int r, int c) {
        const size_t i = static_cast<size_t>(r * (columns + 1) + c);
        putF(payload, xs[i]);
        putF(payload, ys[i]);
        putF(payload, heights[i]);
    });
    forCorners([&](int r, int c) {
        const int r0 = std::max(0, r - 1), r1 = std::min(rows, r + 1), c0 = std::max(0, c - 1), c1 = std::min(columns, c + 1);
        const float dx = heights[static_cast<size_t>(r * (columns + 1) + c1)] - heights[static_cast<size_t>(r * (columns + 1) + c0)];
        const float dy = heights[static_cast<size_t>(r1 * (columns + 1) + c)] - heights[static_cast<size_t>(r0 * (columns + 1) + c)];
        const float n = std::sqrt(dx * dx + dy * dy + 25.0f);
        putF(payload, -dx / n);
        putF(payload, -dy / n);
        putF(payload, 5.0f / n);
    });
    forCorners([&](int r, int c) {
        putF(payload, static_cast<float>(c) / columns);
        putF(payload, -static_cast<float>(r) / rows);
    });

    std::string file = "Q7MESH1\n";
    put32(file, 0);
    const uint64_t length = payload.size();
    file.append(reinterpret_cast<const char*>(&length), 8);
    file += payload;
    put32(file, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()))));
    return file;
}

std::string materialFile(std::mt19937_64& rng, const std::vector<std::string>& textures)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Materials version=\"1\">\n";
    for (int m = 0; m < 7; ++m) {
        xml += "  <Material key=\"Material_" + std::to_string(m) + "_4f2a\" type=\"0\" added=\"1\">\n";
        xml += "    <Property name=\"name\" kind=\"string\" value=\"Material " + std::to_string(m) + "\"/>\n";
        for (const char* p : {"Diffuse", "Specular", "Roughness", "Metallic", "Opacity", "IOR"})
            xml += std::string("    <Property name=\"") + p + "\" kind=\"float\" value=\"" +
                   std::to_string(static_cast<double>(rng() % 1000) / 1000.0) + "\"/>\n";
        if (!textures.empty())
            xml += "    <Property name=\"DiffuseMap\" kind=\"string\" value=\"D:/textures/" + textures[m % textures.size()] + "\"/>\n";
        xml += "  </Material>\n";
    }
    return xml + "</Materials>\n";
}

std::string encodeImage(std::mt19937_64& rng, int size, wxBitmapType type)
{
    wxImage image(size, size);
    unsigned char* data = image.GetData();
    const int period = 8 + static_cast<int>(rng() % 40);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned char* p = data + 3 * (y * size + x);
            const int base = ((x / period + y / period) % 2) * 90 + 60;
            p[0] = static_cast<unsigned char>(std::clamp<int>(base + static_cast<int>(rng() % 50), 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp<int>(base / 2 + static_cast<int>(rng() % 40), 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp<int>(base / 3 + static_cast<int>(rng() % 30), 0, 255));
        }
    if (type == wxBITMAP_TYPE_JPEG)
        image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint64_t folderBytes(const fs::path& dir)
{
    uint64_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            n += e.file_size();
    return n;
}

// The working folder, the same for every run of the same size.
void makeWorkingFolder(const fs::path& dir, uint64_t megabytes)
{
    std::mt19937_64 rng(20251201);
    const uint64_t budget = megabytes * 1000000;
    const int models = 130;

    std::vector<std::pair<std::string, std::string>> pool;  // name, bytes
    for (int i = 0; i < 12; ++i) {
        const bool jpeg = i % 2 == 0;
        pool.emplace_back("texture_" + std::to_string(i) + (jpeg ? ".jpg" : ".png"),
                          encodeImage(rng, jpeg ? 1024 : 512, jpeg ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG));
    }
    std::vector<std::vector<int>> uses(models);
    uint64_t textureBytes = 0;
    for (auto& u : uses) {
        const int count = static_cast<int>(rng() % 4);
        for (int k = 0; k < count; ++k) {
            u.push_back(static_cast<int>(rng() % pool.size()));
            textureBytes += pool[static_cast<size_t>(u.back())].second.size();
        }
    }
    // Mesh weights: most models small to medium, every 40th a large one.
    std::vector<double> weight(models);
    double sum = 0;
    for (int m = 0; m < models; ++m)
        sum += weight[static_cast<size_t>(m)] = m % 40 == 7 ? 25.0 : 0.3 + static_cast<double>(rng() % 100) / 40.0;
    const double meshBudget = budget > textureBytes ? static_cast<double>(budget - textureBytes) : budget * 0.5;
    const double bytesPerTriangle = 3 * 32.0;

    std::string groups = "{\"groups\":[{\"id\":\"root\",\"parent\":\"\",\"title\":\"Default Group\"}],\"models\":[";
    for (int m = 0; m < models; ++m) {
        const std::string id = guidText(rng);
        const fs::path folder = dir / id;
        writeFile(folder / "info.json", "{\"productId\": \"" + guidText(rng) + "\"}");
        const auto triangles = static_cast<uint64_t>(meshBudget * weight[static_cast<size_t>(m)] / sum / bytesPerTriangle);
        writeFile(folder / "1.q7Mesh", meshFile(rng, id, triangles));
        std::vector<std::string> names;
        for (int t : uses[static_cast<size_t>(m)]) {
            names.push_back(pool[static_cast<size_t>(t)].first);
            writeFile(folder / "textures" / names.back(), pool[static_cast<size_t>(t)].second);
        }
        writeFile(folder / "q7material.xml", materialFile(rng, names));
        groups += std::string(m ? "," : "") + "{\"autoAlignToWorld\":true,\"id\":\"" + id +
                  "\",\"parent\":\"root\",\"title\":\"Layer " + std::to_string(m) +
                  "\",\"transform\":{\"rotation\":{\"w\":-1.0,\"x\":0.0,\"y\":0.0,\"z\":0.0},"
                  "\"scale3D\":{\"x\":1.0,\"y\":1.0,\"z\":1.0},\"translation\":{\"x\":0.0,\"y\":0.0,\"z\":0.0}}}";
    }
    writeFile(dir / "groupInfo.json", groups + "],\"resourceDependsType\":3}");
    writeFile(dir / "icon.png", encodeImage(rng, 256, wxBITMAP_TYPE_PNG));
}

// One model folder as the export writes it.
std::string writeModel(const fs::path& dir, std::mt19937_64& rng, uint64_t triangles, int columns)
{
    const std::string id = guidText(rng);
    const fs::path folder = dir / id;
    writeFile(folder / "info.json", "{\"productId\": \"" + guidText(rng) + "\"}");
    writeFile(folder / "1.q7Mesh", meshFile(rng, id, triangles, columns));
    writeFile(folder / "q7material.xml", materialFile(rng, {}));
    return id;
}

void writeIndex(const fs::path& dir, std::mt19937_64& rng, const std::vector<std::string>& ids)
{
    std::string groups = "{\"groups\":[{\"id\":\"root\",\"parent\":\"\",\"title\":\"Default Group\"}],\"models\":[";
    for (size_t m = 0; m < ids.size(); ++m)
        groups += std::string(m ? "," : "") + "{\"autoAlignToWorld\":true,\"id\":\"" + ids[m] +
                  "\",\"parent\":\"root\",\"title\":\"Object " + std::to_string(m) +
                  "\",\"transform\":{\"rotation\":{\"w\":-1.0,\"x\":0.0,\"y\":0.0,\"z\":0.0},"
                  "\"scale3D\":{\"x\":1.0,\"y\":1.0,\"z\":1.0},\"translation\":{\"x\":0.0,\"y\":0.0,\"z\":0.0}}}";
    writeFile(dir / "groupInfo.json", groups + "],\"resourceDependsType\":3}");
    writeFile(dir / "icon.png", encodeImage(rng, 256, wxBITMAP_TYPE_PNG));
}

// An export of a few large objects: twelve model folders of equal meshes, `megabytes` in all.
void makeLargeModels(const fs::path& dir, uint64_t megabytes)
{
    std::mt19937_64 rng(20251214);
    const int models = 12;
    std::vector<std::string> ids;
    for (int m = 0; m < models; ++m)
        ids.push_back(writeModel(dir, rng, megabytes * 1000000 / models / 96, 200));
    writeIndex(dir, rng, ids);
}

// An export of many small objects: `models` model folders of ten triangles each.
void makeSmallModels(const fs::path& dir, int models)
{
    std::mt19937_64 rng(20251215);
    std::vector<std::string> ids;
    for (int m = 0; m < models; ++m)
        ids.push_back(writeModel(dir, rng, 10, 5));
    writeIndex(dir, rng, ids);
}

// Makes a working folder unless an earlier run made it.
template <typename Make>
void ensureFolder(const fs::path& dir, Make make)
{
    if (fs::exists(dir / "groupInfo.json"))
        return;
    wxInitializer wx;
    wxInitAllImageHandlers();
    std::printf("making the working folder %s\n", dir.c_str());
    fs::remove_all(dir);
    make(dir);
}

struct Run {
    double seconds = 0;
    double packSeconds = 0;  // inside the process, without its start
    uint64_t bytes = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs `body` in a child process; its wall time and peak resident memory.
template <typename F>
Run inChild(F body)
{
    Run run;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Our packing on its own, in a fresh process (so its peak memory is its own). The packing's own
// time, from loading the library to the archive on the disk, goes to `timing` when given.
int packOnly(const fs::path& dir, const fs::path& out, unsigned threads, uint64_t chunk, const fs::path& library,
             const char* timing)
{
    const auto start = Clock::now();
    try {
        archive::ArchiveLibrary lib(library.string());
        archive::ZipWriter writer(lib);
        writer.setThreadsCount(threads);
        writer.setChunkSize(chunk);
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.is_directory())
                writer.addDirectory(e.path().string());
            else if (e.is_regular_file())
                writer.addFile(e.path().string());
        }
        writer.compressTo(out.string());
        if (timing)
            std::ofstream(timing) << std::chrono::duration<double>(Clock::now() - start).count();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "our writer: %s\n", e.what());
        return 1;
    }
}

Run packOurs(const fs::path& self, const fs::path& dir, const fs::path& out, unsigned threads, uint64_t chunk)
{
    fs::remove(out);
    const fs::path timing = out.string() + ".seconds";
    fs::remove(timing);
    Run run = inChild([&] {
        const std::string n = std::to_string(threads), c = std::to_string(chunk);
        execl(self.c_str(), self.c_str(), "--pack-only", dir.c_str(), out.c_str(), n.c_str(), c.c_str(), timing.c_str(),
              static_cast<char*>(nullptr));
        return 127;
    });
    run.bytes = fs::exists(out) ? fs::file_size(out) : 0;
    std::ifstream(timing) >> run.packSeconds;
    fs::remove(timing);
    return run;
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Run packSevenZip(const fs::path& dir, const fs::path& out, unsigned threads)
{
    fs::remove(out);
    Run run = inChild([&] {
        if (chdir(dir.c_str()) != 0)
            return 1;
        const std::string mmt = "-mmt=" + std::to_string(threads);
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        // The shell expands ./* as the issue's command line does.
        execl("/bin/sh", "sh", "-c", ("exec 7zz a -tzip " + mmt + " " + shellQuoted(out.string()) + " ./*").c_str(),
              static_cast<char*>(nullptr));
        return 127;
    });
    run.bytes = fs::exists(out) ? fs::file_size(out) : 0;
    return run;
}

bool sevenZipTests(const fs::path& archive)
{
    const std::string command = "7zz t " + shellQuoted(archive.string()) + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<fs::path> filesOf(const fs::path& dir)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(e.path());
    return files;
}

// One thread reading every file of the folder, in seconds.
double readAll(const fs::path& dir)
{
    const auto start = Clock::now();
    std::vector<char> buffer(1 << 20);
    uint64_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            bytes += static_cast<uint64_t>(n);
        if (fd >= 0)
            ::close(fd);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return bytes ? seconds : 0;
}

// libdeflate at our level on `threads` threads over the folder's bytes, already in memory: every
// file cut into pieces of at most 1 MiB (our writer's default chunk), the pieces shared out as
// workers come free. In seconds.
double deflateLimit(const fs::path& dir, unsigned threads)
{
    std::vector<std::string> contents;
    for (const auto& file : filesOf(dir)) {
        std::ifstream in(file, std::ios::binary);
        contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::pair<const char*, size_t>> pieces;
    const size_t piece = size_t{1} << 20;
    for (const auto& c : contents)
        for (size_t at = 0; at < c.size(); at += piece)
            pieces.emplace_back(c.data() + at, std::min(piece, c.size() - at));
    std::atomic<size_t> next{0};
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
            std::vector<unsigned char> out(libdeflate_deflate_compress_bound(compressor, piece));
            for (size_t i; (i = next.fetch_add(1)) < pieces.size();)
                libdeflate_deflate_compress(compressor, pieces[i].first, pieces[i].second, out.data(), out.size());
            libdeflate_free_compressor(compressor);
        });
    for (auto& w : workers)
        w.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Packs a folder three times in a child process each; the median of the packing's own times and
// the last run.
Run packThrice(const char* label, const fs::path& self, const fs::path& work, const fs::path& out, const Options& options,
               double* medianSeconds)
{
    std::vector<double> times;
    Run run;
    for (int i = 1; i <= 3; ++i) {
        run = packOurs(self, work, out, options.threads, options.chunk);
        std::printf("%s run %d: %.3f s (packing %.3f s), %llu bytes, peak %ld MiB%s\n", label, i, run.seconds,
                    run.packSeconds, static_cast<unsigned long long>(run.bytes), run.peakKiB / 1024,
                    run.ok ? "" : ", FAILED");
        std::fflush(stdout);
        if (!run.ok)
            return run;
        times.push_back(run.packSeconds);
    }
    *medianSeconds = median(times);
    return run;
}

std::string loadAverage()
{
    double load[3] = {};
    return getloadavg(load, 3) == 3 ? std::to_string(load[0]).substr(0, 5) : std::string("?");
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path library = self.parent_path() / "7z.dll";
    if ((argc == 6 || argc == 7) && std::string(argv[1]) == "--pack-only")
        return packOnly(argv[2], argv[3], static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)),
                        std::strtoull(argv[5], nullptr, 10), library, argc == 7 ? argv[6] : nullptr);

    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mb" && i + 1 < argc)
            options.megabytes = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--threads" && i + 1 < argc)
            options.threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--chunk-kib" && i + 1 < argc)
            options.chunk = std::strtoull(argv[++i], nullptr, 10) * 1024;
        else if (arg == "--dir" && i + 1 < argc)
            options.dir = argv[++i];
        else if (arg == "--keep")
            options.keep = true;
        else {
            std::fprintf(stderr, "usage: q7bench-pack [--mb M] [--threads N] [--chunk-kib K] [--dir FOLDER] [--keep]\n");
            return 2;
        }
    }
    if (std::system("7zz i > /dev/null 2>&1") != 0) {
        std::fprintf(stderr, "q7bench-pack: 7zz is not installed (Debian package 7zip)\n");
        return 2;
    }
    const fs::path base = options.dir.empty() ? fs::temp_directory_path() / "q7bench-pack" : options.dir;
    const fs::path work = base / ("work-" + std::to_string(options.megabytes));
    const fs::path ours = base / "ours.q7a", theirs = base / "7zz.zip";

    ensureFolder(work, [&](const fs::path& dir) { makeWorkingFolder(dir, options.megabytes); });
    const uint64_t input = folderBytes(work);
    const unsigned long megabytes = static_cast<unsigned long>(std::llround(static_cast<double>(input) / 1e6));
    std::printf("input %lu MB in %s, %u threads\n", megabytes, work.c_str(), options.threads);

    std::vector<double> ourTimes, theirTimes;
    Run lastOurs, lastTheirs;
    for (int i = 1; i <= 3; ++i) {
        lastOurs = packOurs(self, work, ours, options.threads, options.chunk);
        std::printf("run %d pack: %.3f s, %llu bytes, peak %ld MiB%s\n", i, lastOurs.seconds,
                    static_cast<unsigned long long>(lastOurs.bytes), lastOurs.peakKiB / 1024, lastOurs.ok ? "" : ", FAILED");
        lastTheirs = packSevenZip(work, theirs, options.threads);
        std::printf("run %d 7zz:  %.3f s, %llu bytes, peak %ld MiB%s\n", i, lastTheirs.seconds,
                    static_cast<unsigned long long>(lastTheirs.bytes), lastTheirs.peakKiB / 1024, lastTheirs.ok ? "" : ", FAILED");
        std::fflush(stdout);
        if (!lastOurs.ok || !lastTheirs.ok)
            return 1;
        ourTimes.push_back(lastOurs.seconds);
        theirTimes.push_back(lastTheirs.seconds);
    }
    const bool oursGood = sevenZipTests(ours), theirsGood = sevenZipTests(theirs);
    std::printf("7zz t: ours %s, 7zz's %s\n", oursGood ? "ok" : "FAILED", theirsGood ? "ok" : "FAILED");
    if (!options.keep) {
        fs::remove(ours);
        fs::remove(theirs);
    }
    std::printf("pack/7zz at %lu MB: time %.2f, size %.3f\n", megabytes, median(ourTimes) / median(theirTimes),
                static_cast<double>(lastOurs.bytes) / static_cast<double>(lastTheirs.bytes));
    std::fflush(stdout);
    bool good = oursGood && theirsGood;

    // An export of many small models: packing against one thread reading the same files.
    const int smallModels = 10000;
    const fs::path small = base / ("small-" + std::to_string(smallModels));
    ensureFolder(small, [&](const fs::path& dir) { makeSmallModels(dir, smallModels); });
    std::vector<double> reads;
    for (int i = 0; i < 3; ++i)
        reads.push_back(readAll(small));
    double smallPack = 0;
    const Run smallRun = packThrice("small models", self, small, ours, options, &smallPack);
    good = good && smallRun.ok && sevenZipTests(ours);
    std::printf("%zu files, read by one thread in %.3f s (median), load %s\n", filesOf(small).size(), median(reads),
                loadAverage().c_str());
    std::printf("pack/read at 1e4 small models: %.2f\n", smallPack / median(reads));
    std::fflush(stdout);

    // An export of a few large models: packing against libdeflate's own speed on all threads.
    const fs::path large = base / ("large-" + std::to_string(options.megabytes));
    ensureFolder(large, [&](const fs::path& dir) { makeLargeModels(dir, options.megabytes); });
    const unsigned long largeMegabytes =
        static_cast<unsigned long>(std::llround(static_cast<double>(folderBytes(large)) / 1e6));
    double largePack = 0;
    const Run largeRun = packThrice("large models", self, large, ours, options, &largePack);
    good = good && largeRun.ok && sevenZipTests(ours);
    std::vector<double> limits;
    for (int i = 0; i < 3; ++i)
        limits.push_back(deflateLimit(large, options.threads));
    std::printf("libdeflate level 6 on %u threads from memory: %.3f s (median), load %s\n", options.threads,
                median(limits), loadAverage().c_str());
    if (!options.keep)
        fs::remove(ours);
    std::printf("pack/deflate limit at %lu MB: %.2f\n", largeMegabytes, largePack / median(limits));
    return good ? 0 : 1;
}
