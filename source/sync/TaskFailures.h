// What went wrong in the tasks of one flush: each task that fails reports why from the worker,
// and the flush takes the reports once the run has ended, to fail the send that started it.
// Any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "logging/q7Logging.h"

class TaskFailures {
public:
    void add(std::string reason)
    {
        std::lock_guard lock(mutex);
        if (count++ == 0)
            first = std::move(reason);
    }

    // The first reason, with how many more failed; empty when none failed since the last take.
    std::string take()
    {
        std::lock_guard lock(mutex);
        std::string summary = first;
        if (count > 1)
            summary += " (and " + std::to_string(count - 1) + " more)";
        count = 0;
        first.clear();
        return summary;
    }

private:
    std::mutex mutex;
    std::size_t count = 0;
    std::string first;
};

// A task that failed: the reason is logged at error level, with the source location of the
// task's own failure handler, and, when the flush keeps a record, reported there.
#define Q7_REPORT_TASK_FAILURE(failures, reason)                \
    do {                                                         \
        std::string q7Reason_ = (reason);                        \
        Q7_LOG_ERROR("{}", q7Reason_);                           \
        if (TaskFailures* q7Failures_ = (failures); q7Failures_) \
            q7Failures_->add(std::move(q7Reason_));              \
    } while (false)
