// Q7Plugin's own log lines: standard error, prefixed "Q7Plugin", and kept in memory for tests.
// The plug-in's spdlog loggers are left alone. Callable from any thread.
#pragma once

#include <fmt/format.h>
#include <string>
#include <vector>

namespace q7plugin {

enum class LogLevel { Info, Warning, Error };

void logLine(LogLevel level, std::string message);
std::vector<std::string> capturedLogLines();

template <typename... Args>
void logInfo(fmt::format_string<Args...> format, Args&&... args)
{
    logLine(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void logWarning(fmt::format_string<Args...> format, Args&&... args)
{
    logLine(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void logError(fmt::format_string<Args...> format, Args&&... args)
{
    logLine(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

} // namespace q7plugin
