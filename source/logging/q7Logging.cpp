/*
 * Builds the plug-in's only spdlog logger over a size-rotating file, installs it as the default
 * logger, and drops every logger at unload. It also shortens a compiler function signature to the
 * qualified name that the log's function field shows. configureLogging must run before the Q7_LOG
 * macros can write anything, because they test the default logger first. After shutdownLogging
 * they are no-ops.
 */
#include "q7Logging.h"

#include <chrono>
#include <memory>
#include <vector>

#include <spdlog/cfg/helpers.h>
#include <spdlog/details/os.h>
#include <spdlog/sinks/rotating_file_sink.h>

namespace {
// 52428800 bytes is 50 × 1024 × 1024, so each file is rotated once it reaches 50 MiB.
constexpr std::size_t kMaxLogFileSize = 52428800;
// Besides the live file, spdlog keeps at most three rotated files and deletes the oldest.
constexpr std::size_t kRotatedFiles = 3;
// %L is the short level, %P the process id and %t the thread id. %s, %# and %! take the file, line
// and function from the source_loc that Q7_LOG passes, so plain spdlog calls leave them empty.
constexpr const char* kPattern = "[%C-%m-%d %H:%M:%S.%e] [%L] [%P] [%t] <%s:%##%!> %v";
} // namespace

void configureLogging(const std::string& path)
{
    // The final false means no rotation on open, so a restart appends to the existing file until
    // it reaches the size limit.
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kMaxLogFileSize, kRotatedFiles, false);
    std::vector<spdlog::sink_ptr> sinks{sink};
    auto logger = std::make_shared<spdlog::logger>("q7plugin", sinks.begin(), sinks.end());
    logger->set_pattern(kPattern, spdlog::pattern_time_type::local);
    spdlog::set_default_logger(logger);
    // Warnings and errors reach the disk at once; lower levels wait for the three-second
    // background flush.
    spdlog::flush_on(spdlog::level::warn);
    spdlog::flush_every(std::chrono::seconds(3));
    // An unset or empty TQ_LOG_LEVEL keeps spdlog's default info level. Otherwise it is read as an
    // spdlog level list such as "debug" or "q7plugin=debug".
    if (const std::string levels = spdlog::details::os::getenv("TQ_LOG_LEVEL"); !levels.empty())
        spdlog::cfg::helpers::load_levels(levels);
}

void shutdownLogging() { spdlog::shutdown(); }

namespace q7log {

// Example: "void ns::Foo<int>::bar(int) const [with T = int]" loses its " [with" tail. The last
// ')' then leads back to the '(' of "(int)", and the blank after "void" marks the start, giving
// "ns::Foo<int>::bar". A null pointer gives an empty string.
std::string qualifiedFunctionName(const char* prettyFunction)
{
    std::string s = prettyFunction ? prettyFunction : "";
    if (const auto with = s.find(" [with "); with != std::string::npos)
        s.erase(with);
    // The parameter list is the last parenthesised group at depth zero.
    size_t close = s.rfind(')');
    if (close == std::string::npos)
        return s;
    int depth = 0;
    size_t open = std::string::npos;
    // The scan walks from the last ')' down to index 0. Depth counting skips nested groups such as
    // a function-pointer parameter, and the i-- > 0 form stops at 0 without an unsigned wrap.
    for (size_t i = close + 1; i-- > 0;) {
        if (s[i] == ')')
            ++depth;
        else if (s[i] == '(' && --depth == 0) {
            open = i;
            break;
        }
    }
    // With unbalanced parentheses the signature is returned whole rather than cut.
    if (open == std::string::npos)
        return s;
    // The name starts after the last blank outside template brackets.
    int angle = 0;
    // With no blank before the name, as in the constructor "Foo::Foo(int)", the name starts at 0.
    size_t start = 0;
    for (size_t i = open; i-- > 0;) {
        const char c = s[i];
        // Scanning backwards meets '>' before its '<', so a blank inside "Map<K, V>" is skipped
        // while the count is positive.
        if (c == '>')
            ++angle;
        else if (c == '<')
            --angle;
        else if (c == ' ' && angle == 0) {
            start = i + 1;
            break;
        }
    }
    return s.substr(start, open - start);
}

} // namespace q7log
