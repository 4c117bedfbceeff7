/*
 * Checks a ZIP archive with three outside readers, each run as a child process bounded to 120
 * seconds. readZip passes the archive to a Python script, optionally with a folder to compare
 * against and a switch that skips data, then parses the script's JSON report into a ZipReport. The
 * 7-Zip and Info-ZIP checks judge only the exit code and the printed text, and can hand back both
 * streams. No state is shared between calls.
 */
#include "ZipCheck.h"

#include <nlohmann/json.hpp>

#include "ProcessRunner.h"

ZipReport readZip(const std::filesystem::path& archive, const std::filesystem::path& against, bool withData)
{
    // The script path comes from the build as Q7_ZIPCHECK_SCRIPT; python3 runs it with the archive
    // as its first argument.
    std::vector<std::string> args{Q7_ZIPCHECK_SCRIPT, archive.string()};
    if (!against.empty()) {
        args.push_back("--against");
        args.push_back(against.string());
    }
    if (!withData)
        args.push_back("--no-data");
    // The script's JSON report is read from stdout, and its complaints are read from stderr.
    const ProcessResult run = runProcess("/usr/bin/python3", args, {}, {}, std::chrono::seconds(120));
    ZipReport report;
    if (run.exitCode != 0) {
        // A failing script that prints nothing to stderr still gives a non-empty failure, such as
        // "zipcheck exited with 2"; readable stays false.
        report.failure = run.err.empty() ? "zipcheck exited with " + std::to_string(run.exitCode) : run.err;
        return report;
    }
    // This line is reached only on exit code 0. parse throws on output that is not JSON, and each
    // get throws on a value of the wrong type, so the test sees an exception rather than a
    // half-filled report.
    const auto j = nlohmann::json::parse(run.out);
    report.readable = true;
    report.names = j["names"].get<std::vector<std::string>>();
    report.notUtf8 = j["utf8"].get<std::vector<std::string>>();
    report.methods = j["methods"].get<std::map<std::string, int>>();
    // Each "big" item is a two-element array holding the name and then the size, kept in the
    // script's order.
    for (const auto& b : j["big"])
        report.big.emplace_back(b[0].get<std::string>(), b[1].get<uint64_t>());
    report.bigOffsets = j["offsets"].get<std::map<std::string, uint64_t>>();
    report.bigCrcs = j["crcs"].get<std::map<std::string, uint32_t>>();
    report.errors = j["errors"].get<std::vector<std::string>>();
    // A null "bad" means no entry failed its CRC, and badCrc stays empty.
    if (!j["bad"].is_null())
        report.badCrc = j["bad"].get<std::string>();
    report.zip64 = j["zip64"].get<bool>();
    return report;
}

bool sevenZipTests(const std::filesystem::path& archive, std::string* output)
{
    const ProcessResult run = runProcess("/usr/bin/7zz", {"t", archive.string()}, {}, {}, std::chrono::seconds(120));
    if (output)
        *output = run.out + run.err;
    // 7-Zip passes only if it exits with 0 and also prints its all-good line.
    return run.exitCode == 0 && run.out.find("Everything is Ok") != std::string::npos;
}

bool unzipTests(const std::filesystem::path& archive, std::string* output)
{
    const ProcessResult run = runProcess("/usr/bin/unzip", {"-tq", archive.string()}, {}, {}, std::chrono::seconds(120));
    if (output)
        *output = run.out + run.err;
    // unzip -tq is judged on its exit code alone.
    return run.exitCode == 0;
}

bool sevenZipLists(const std::filesystem::path& archive, std::string* output)
{
    const ProcessResult run = runProcess("/usr/bin/7zz", {"l", archive.string()}, {}, {}, std::chrono::seconds(120));
    if (output)
        *output = run.out + run.err;
    // Any "Error" text in either stream fails the listing, even when the exit code is 0.
    return run.exitCode == 0 && run.out.find("Error") == std::string::npos &&
           run.err.find("Error") == std::string::npos;
}
