// A traced scope of continuous sync: when it ends, normally or by an exception, one info line
// "Q7_PERF_TRACE LABEL Time elapsed: SECONDS" without source location. Any thread.
#pragma once

#include <chrono>

#include <spdlog/spdlog.h>

#include "common/fmtExternTemplates.h"

class PerfTrace {
public:
    explicit PerfTrace(const char* scopeLabel) : label(scopeLabel), begin(std::chrono::steady_clock::now()) {}
    ~PerfTrace()
    {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        if (auto* logger = spdlog::default_logger_raw())
            logger->log(spdlog::source_loc{}, spdlog::level::info, "Q7_PERF_TRACE {} Time elapsed: {}", label,
                        elapsed.count());
    }
    PerfTrace(const PerfTrace&) = delete;
    PerfTrace& operator=(const PerfTrace&) = delete;

private:
    const char* label;
    std::chrono::steady_clock::time_point begin;
};
