#include "q7RhinoExporterTf.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <archive/ArchiveLibrary.h>
#include <archive/ZipWriter.h>

#include "common/ScopeGuard.h"
#include "common/q7PlugInAccess.h"
#include "common/stdpaths.h"
#include "logging/q7Logging.h"
#include "progress/RhinoProgressCallbackGeneric.h"
#include "ui/UiText.h"

namespace fs = std::filesystem;

namespace {

unsigned hardwareThreads()
{
    // hardware_concurrency may not know (0): packing still needs one thread.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

Q7RhinoExporterTf::Q7RhinoExporterTf(CRhinoDoc* document) : doc(document) {}

// Members go in reverse order: progress, context, working folder, the node map, then the root,
// whose release ends the merged models' sessions.
Q7RhinoExporterTf::~Q7RhinoExporterTf() = default;

Q7RhinoExporterTf::ScaledTotal Q7RhinoExporterTf::reduceCompressionTotal(uint64_t total)
{
    ScaledTotal scaled{total, 1};
    while (scaled.total > 0x7FFFFFFF) {
        scaled.total >>= 1;
        scaled.scale <<= 1;
    }
    return scaled;
}

fs::path Q7RhinoExporterTf::makeUniqueArchivePath(const fs::path& target)
{
    // Always a name of its own, also when the target does not exist yet: the target keeps its
    // old content, or stays absent, until the archive is complete.
    fs::path candidate = target;
    for (;;) {
        fs::path name = candidate.stem();
        name += u8"__tmp.";
        name += candidate.extension();
        candidate = candidate.parent_path() / name;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(candidate, ec);
        if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none)
            return candidate;
    }
}

void Q7RhinoExporterTf::removeWorkingDir()
{
    std::error_code ec;
    fs::remove_all(stdpaths::fromWide(workingDir), ec);
    if (ec)
        Q7_LOG_WARN("{}", ec.message());
}

void Q7RhinoExporterTf::compressTo(const std::wstring& targetPath)
{
    Q7_LOG_INFO("Start Compressing");
    progress = makeRhinoProgressCallback(doc);
    ProgressCallback* meter = progress.get();
    ScopeGuard finishMeter([meter] { meter->finish(); });

    const fs::path target = stdpaths::fromWide(targetPath);
    fs::path output;
    bool keepOutput = false;
    try {
        const fs::path libraryPath = stdpaths::fromWide(getPlugInFolderPath()) / "7z.dll";
        archive::ArchiveLibrary library(stdpaths::utf8(libraryPath));
        archive::ZipWriter writer(library);
        writer.setThreadsCount(hardwareThreads());

        // Written by the compression threads, read by the user-interface thread.
        std::atomic<uint64_t> total{0};
        std::atomic<uint64_t> scale{1};
        writer.setTotalCallback([&total, &scale](uint64_t count) {
            const ScaledTotal scaled = reduceCompressionTotal(count);
            scale.store(scaled.scale);
            total.exchange(scaled.total);
            Q7_LOG_INFO("CompressionCount: {} {}", count, scaled.total);
        });
        writer.setProgressCallback([meter, &scale](uint64_t done) {
            meter->setPosition(done / scale.load());
            return !meter->isCancelled();
        });

        output = makeUniqueArchivePath(target);

        for (const auto& entry : fs::directory_iterator(stdpaths::fromWide(workingDir))) {
            // The kind comes with the folder's listing; only a link is looked up (and throws when
            // what it names cannot be read). The writer reads each file's status once, itself.
            if (entry.is_directory())
                writer.addDirectory(stdpaths::utf8(entry.path()));
            else if (entry.is_regular_file())
                writer.addFile(stdpaths::utf8(entry.path()));
        }

        // The executor is declared after the writer and the library, so its workers are joined
        // before either goes away.
        tf::Taskflow taskflow;
        const std::string outputUtf8 = stdpaths::utf8(output);
        taskflow.emplace([&writer, outputUtf8] { writer.compressTo(outputUtf8); });
        tf::Executor executor(hardwareThreads());
        tf::Future<void> run = executor.run(taskflow);

        // The total arrives from the compression; a run that ends without one (an empty folder,
        // an output that cannot be created) ends the wait too.
        while (total.load() == 0 && run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        }
        meter->start(0, total.load(), txtBuildingArchive);
        while (run.wait_for(std::chrono::milliseconds(67)) != std::future_status::ready) {
            meter->refresh();
            meter->isCancelled();
        }
        // A failed compression leaves the target as it was; its reason goes to the caller.
        run.get();

        std::error_code ec;
        fs::rename(output, target, ec);
        if (ec) {
            keepOutput = true;
            throw std::runtime_error("the package is complete at \"" + stdpaths::utf8(output) +
                                     "\" but could not replace \"" + stdpaths::utf8(target) + "\": " + ec.message());
        }
    } catch (const std::exception& e) {
        Q7_LOG_WARN("{}", e.what());
        Q7_LOG_INFO("End Compressing");
        if (!output.empty() && !keepOutput) {
            std::error_code ec;
            fs::remove(output, ec);
        }
        throw std::runtime_error(keepOutput ? std::string(e.what())
                                            : "packing \"" + stdpaths::utf8(target) + "\" failed: " + e.what());
    } catch (...) {
        Q7_LOG_WARN("Unexpected exception!");
        Q7_LOG_INFO("End Compressing");
        if (!output.empty()) {
            std::error_code ec;
            fs::remove(output, ec);
        }
        throw std::runtime_error("packing \"" + stdpaths::utf8(target) + "\" failed: Unexpected exception!");
    }
    Q7_LOG_INFO("End Compressing");
}
