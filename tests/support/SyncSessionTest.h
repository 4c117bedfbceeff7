// Fixture for continuous-sync tests against a real renderer: a v7ireduz on a leased loopback port
// (below the kernel's range of outgoing ports), a Q7Plugin sync session linked to it with its mesh
// stream, the call journal switched on, and the renderer's parsed scene dump of the test's
// document. Each test runs in a process of its own, so Q7Plugin's process-wide state starts fresh.
#pragma once

#include "LinkedRendererTest.h"

#include <vector>

class SyncSessionTest : public LinkedRendererTest {
protected:
    void SetUp() override
    {
        q7plugin::testing::setJournalEnabled(true);
        startRenderer();
        session = connect();
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(waitWhileBusy(session), 0);
        q7plugin::testing::clearJournal();
    }

    void TearDown() override
    {
        if (session)
            DestroySession(session);
        session = nullptr;
    }

    // Ships the batch and waits, bounded, until the renderer has applied it; the scene of the
    // test's document afterwards (null when the renderer has none).
    nlohmann::json sendAndDump()
    {
        EXPECT_EQ(Q7SendRaw(session), 0);
        EXPECT_EQ(waitWhileBusy(session), 0);
        return documentDump();
    }

    // The calls of this test's session since SetUp, in order.
    std::vector<q7plugin::testing::JournalEntry> journal() const
    {
        std::vector<q7plugin::testing::JournalEntry> calls;
        const uint64_t number = q7plugin::testing::sessionNumber(session);
        for (auto& entry : q7plugin::testing::journal())
            if (entry.session == number)
                calls.push_back(std::move(entry));
        return calls;
    }

    SessionHandle session = nullptr;
};
