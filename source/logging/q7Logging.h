// The plug-in's log: one rotating file "rhino.log" behind spdlog's default logger "q7plugin".
// Every log call names its source file, line and function.
#pragma once

#include <string>

#include <spdlog/spdlog.h>

#include "common/fmtExternTemplates.h"

// Set up the log at load, before any other log call. Throws when the file cannot be opened.
void configureLogging(const std::string& path);
// Stops the periodic flusher, flushes and drops every logger. After it, log calls write nothing.
void shutdownLogging();

namespace q7log {
// "Class::function" of a compiler function signature, as the log's function field shows it.
std::string qualifiedFunctionName(const char* prettyFunction);
} // namespace q7log

#define Q7_LOG(level, ...)                                                                                   \
    do {                                                                                                     \
        if (auto* q7Logger_ = spdlog::default_logger_raw(); q7Logger_ && q7Logger_->should_log(level)) {     \
            static const std::string q7Function_ = q7log::qualifiedFunctionName(__PRETTY_FUNCTION__);        \
            q7Logger_->log(spdlog::source_loc{__FILE__, __LINE__, q7Function_.c_str()}, level, __VA_ARGS__); \
        }                                                                                                    \
    } while (false)

#define Q7_LOG_DEBUG(...) Q7_LOG(spdlog::level::debug, __VA_ARGS__)
#define Q7_LOG_INFO(...) Q7_LOG(spdlog::level::info, __VA_ARGS__)
#define Q7_LOG_WARN(...) Q7_LOG(spdlog::level::warn, __VA_ARGS__)
#define Q7_LOG_ERROR(...) Q7_LOG(spdlog::level::err, __VA_ARGS__)
