// The call journal (see Q7PluginTesting.h). Recording costs nothing while no one listens: the
// arguments are only turned into JSON when the journal is active. Thread-safe.
#pragma once

#include "Q7PluginTesting.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace q7plugin {

class Journal {
public:
    static Journal& instance();

    bool active() const { return memory_.load(std::memory_order_relaxed) || file_ != nullptr; }
    // The call's place in the order, taken when the call begins.
    uint64_t begin() { return next_.fetch_add(1) + 1; }
    void record(uint64_t order, std::string_view function, uint64_t session, nlohmann::json args, int result,
                int syncMode);

    void setMemoryEnabled(bool enabled) { memory_ = enabled; }
    std::vector<testing::JournalEntry> entries() const;
    void clear();

private:
    Journal();

    std::atomic<bool> memory_{false};
    std::atomic<uint64_t> next_{0};
    std::FILE* file_ = nullptr;
    mutable std::mutex mutex_;
    // guarded by mutex_
    std::vector<testing::JournalEntry> entries_;
};

// Argument helpers: texts as UTF-8 (null for a null pointer); arrays of at most 4096 values in
// full, longer ones as {"count", "fnv1a64"}.
nlohmann::json journalText(const wchar_t* text);
nlohmann::json journalText(const char* text);
nlohmann::json journalFloats(const float* values, long long count);
nlohmann::json journalInts(const int* values, long long count);

} // namespace q7plugin
