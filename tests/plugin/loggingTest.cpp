/*
 * Runs the plugin's spdlog setup end to end against a file in a temporary folder. configureLogging
 * opens the file, the Q7_LOG_* macros write through it, and shutdownLogging closes it. Most tests
 * therefore read the file back only after shutdown; the flushing test reads it before. The cases
 * cover the line layout, levels taken from TQ_LOG_LEVEL, immediate writing of warnings, size-based
 * rotation, and silence after shutdown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "TempDir.h"
#include "logging/q7Logging.h"

namespace {

// Copies the file's bytes unchanged; if the file cannot be opened, nothing is copied and the
// result is empty.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LevelCase {
    const char* env;  // null: unset
    bool infoWritten;
    bool debugWritten;
    bool warnWritten;
};

void logEachLevel()
{
    Q7_LOG_DEBUG("debug line");
    Q7_LOG_INFO("info line");
    Q7_LOG_WARN("warn line");
}

TEST(Logging, LinesFollowThePatternAndNameTheirFunction)
{
    TempDir dir;
    const auto file = dir / "rhino.log";
    configureLogging(file.string());
    Q7_LOG_INFO("hello {}", 42);
    // An empty source_loc stands for a line with no call site, and the expected output shows its
    // location printed as <:#>.
    spdlog::default_logger_raw()->log(spdlog::source_loc{}, spdlog::level::info, "Q7_PERF_TRACE {} Time elapsed: {}",
                                      "FLUSH", 0.5);
    shutdownLogging();
    const std::string text = readFile(file);
    const std::regex line(
        R"(\[\d\d-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d\d\] \[I\] \[\d+\] \[\d+\] <loggingTest\.cpp:\d+#)"
        R"(\{anonymous\}::Logging_LinesFollowThePatternAndNameTheirFunction_Test::TestBody> hello 42\n)");
    EXPECT_TRUE(std::regex_search(text, line)) << text;
    EXPECT_NE(text.find("] <:#> Q7_PERF_TRACE FLUSH Time elapsed: 0.5\n"), std::string::npos) << text;
}

TEST(Logging, EnvironmentSetsTheLevels)
{
    // Unset, empty and unrecognised values keep info and above. A plain level name sets that
    // level, off writes nothing, and the q7plugin=warn form keeps only warnings.
    const LevelCase cases[] = {
        {nullptr, true, false, true},
        {"", true, false, true},
        {"off", false, false, false},
        {"q7plugin=warn", false, false, true},
        {"debug", true, true, true},
        {"not a level", true, false, true},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        // Each case sets or clears the variable before configuring a new log in its own folder;
        // after the loop the variable is cleared so later tests see the default.
        if (c.env)
            ::setenv("TQ_LOG_LEVEL", c.env, 1);
        else
            ::unsetenv("TQ_LOG_LEVEL");
        TempDir dir;
        configureLogging((dir / "rhino.log").string());
        logEachLevel();
        shutdownLogging();
        const std::string text = readFile(dir / "rhino.log");
        EXPECT_EQ(text.find("info line") != std::string::npos, c.infoWritten);
        EXPECT_EQ(text.find("debug line") != std::string::npos, c.debugWritten);
        EXPECT_EQ(text.find("warn line") != std::string::npos, c.warnWritten);
    }
    ::unsetenv("TQ_LOG_LEVEL");
}

TEST(Logging, WarningsReachTheFileAtOnce)
{
    TempDir dir;
    configureLogging((dir / "rhino.log").string());
    Q7_LOG_WARN("flushed now");
    // Read while the logger is still open: the warning must already be on disk before
    // shutdownLogging runs.
    EXPECT_NE(readFile(dir / "rhino.log").find("flushed now"), std::string::npos);
    shutdownLogging();
}

TEST(Logging, RotatesAtFiftyMebibytesKeepingThreeFiles)
{
    TempDir dir;
    configureLogging((dir / "rhino.log").string());
    // Each line carries 1 MiB, so 210 lines write about 210 MiB. That is more than the live file
    // plus three rotated files of 50 MiB can hold, so rotation has to drop the oldest.
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 4 * 50 + 10; ++i)
        Q7_LOG_INFO("{}", block);
    shutdownLogging();
    for (const char* name : {"rhino.log", "rhino.1.log", "rhino.2.log", "rhino.3.log"}) {
        ASSERT_TRUE(std::filesystem::exists(dir / name)) << name;
        // 52428800 bytes is 50 MiB, the size limit for each file.
        EXPECT_LE(std::filesystem::file_size(dir / name), 52428800u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "rhino.4.log"));
}

TEST(Logging, NothingIsWrittenAfterShutdown)
{
    TempDir dir;
    configureLogging((dir / "rhino.log").string());
    shutdownLogging();
    // A line logged after shutdownLogging must not reach the file.
    Q7_LOG_ERROR("too late");
    EXPECT_EQ(readFile(dir / "rhino.log").find("too late"), std::string::npos);
}

} // namespace
