/*
 * Records each plug-in call as one JSON entry. The entry is written as a line to the file named by
 * Q7PLUGIN_JOURNAL and, while memory is enabled, kept in a list sorted by call order. A caller
 * takes its order number from begin() when the call starts and passes it to record() when the call
 * ends, so entries from several threads can arrive out of order. The file keeps arrival order,
 * while the list is kept in call order. The helpers turn C strings and number arrays into JSON.
 */
#include "Journal.h"

#include "Log.h"
#include "q7wire/WideText.h"

#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

namespace q7plugin {

namespace {

constexpr long long kFullArrayLimit = 4096;

template <typename T>
nlohmann::json journalArray(const T* values, long long count)
{
    // A null array is recorded as JSON null, distinct from the empty array given for a count of
    // zero or below.
    if (!values)
        return nullptr;
    if (count <= 0)
        return nlohmann::json::array();
    if (count <= kFullArrayLimit)
        return nlohmann::json(std::vector<T>(values, values + count));
    // Above the limit only the count and the 64-bit FNV-1a hash named in the result are kept,
    // taken over the raw bytes: 5000 floats hash 20000 bytes, so equal arrays still show equal
    // hashes.
    uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    for (size_t i = 0; i < static_cast<size_t>(count) * sizeof(T); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return {{"count", count}, {"fnv1a64", fmt::format("{:016x}", hash)}};
}

} // namespace

Journal& Journal::instance()
{
    static auto* journal = new Journal; // never destroyed: calls may come from threads during exit
    return *journal;
}

Journal::Journal()
{
    // Only a set, non-empty variable opens a file; when opening fails file_ stays null and only
    // the memory list can record.
    if (const char* path = std::getenv("Q7PLUGIN_JOURNAL"); path && *path) {
        file_ = std::fopen(path, "a");
        if (!file_)
            logError("cannot open the journal file {}: {}", path, std::strerror(errno));
    }
}

void Journal::record(uint64_t order, std::string_view function, uint64_t session, nlohmann::json args, int result,
                     int syncMode)
{
    testing::JournalEntry entry{order, static_cast<long>(::gettid()), session, std::string(function), syncMode,
                                std::move(args), result};
    // The line is made before the lock: an export's workers record mesh arrays of thousands of
    // values at once, and only the write itself needs to take turns.
    std::string text;
    if (file_) {
        const nlohmann::json line = {{"order", entry.order},   {"thread", entry.thread}, {"session", entry.session},
                                     {"function", entry.function}, {"syncMode", entry.syncMode},
                                     {"args", entry.args},     {"result", entry.result}};
        // The replace handler turns invalid UTF-8 in recorded texts into replacement characters
        // instead of letting dump throw.
        text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
    }
    std::lock_guard lock(mutex_);
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
    }
    if (memory_) {
        // Calls finish out of order on different threads; keep the list in call order.
        auto at = entries_.end();
        // Walks back past entries with later orders: with orders 1, 2 and 4 kept, a new 3 lands
        // before 4, and an equal order stays after the one already there.
        while (at != entries_.begin() && std::prev(at)->order > entry.order)
            --at;
        entries_.insert(at, std::move(entry));
    }
}

std::vector<testing::JournalEntry> Journal::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

void Journal::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

nlohmann::json journalText(const wchar_t* text)
{
    return text ? nlohmann::json(q7wire::utf8FromWide(text)) : nlohmann::json(nullptr);
}

nlohmann::json journalText(const char* text)
{
    return text ? nlohmann::json(std::string(text)) : nlohmann::json(nullptr);
}

nlohmann::json journalFloats(const float* values, long long count)
{
    return journalArray(values, count);
}

nlohmann::json journalInts(const int* values, long long count)
{
    return journalArray(values, count);
}

} // namespace q7plugin
