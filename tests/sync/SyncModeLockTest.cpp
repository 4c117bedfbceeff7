// The process-wide sync-mode lock: an export's export mode keeps every sync-side hold out, a
// waiting sender goes on once it ends, and the mode is back on however the export ends.
#include "sync/SyncModeLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

#include "Q7PluginTesting.h"

namespace {

std::vector<int> modesSet()
{
    std::vector<int> modes;
    for (const auto& entry : q7plugin::testing::journal())
        if (entry.function == "SetSyncMode")
            modes.push_back(entry.args["mode"]);
    return modes;
}

TEST(SyncModeLock, ExportModeKeepsTheSyncSideOutUntilItEnds)
{
    q7plugin::testing::setJournalEnabled(true);
    q7plugin::testing::clearJournal();
    std::future<void> sender;
    {
        SyncModeLock::ExportMode exporting;
        EXPECT_FALSE(SyncModeLock::trySync().owns_lock());
        // A sender off the user-interface thread waits for the export.
        sender = std::async(std::launch::async, [] { (void)SyncModeLock::sync(); });
        EXPECT_EQ(sender.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    }
    EXPECT_EQ(sender.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(SyncModeLock::trySync().owns_lock());

    // An export left by an exception turns sync mode back on all the same.
    try {
        SyncModeLock::ExportMode exporting;
        throw std::runtime_error("the export failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(modesSet(), (std::vector<int>{0, 1, 0, 1}));
    q7plugin::testing::setJournalEnabled(false);

    // While the sync side sends, the export waits for it.
    auto hold = SyncModeLock::sync();
    auto exporter = std::async(std::launch::async, [] { SyncModeLock::ExportMode exporting; });
    EXPECT_EQ(exporter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    hold.unlock();
    EXPECT_EQ(exporter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace
