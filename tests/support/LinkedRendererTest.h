// Fixture for tests that run Q7Plugin against real renderer processes: a private port, install
// folder, log, config and data folders in a temporary folder, set in the environment before the
// first Q7Plugin call. Each test runs in a process of its own (gtest_discover_tests), so the
// library's process-wide state starts fresh.
#pragma once

#include "PortLease.h"
#include "Q7Plugin.h"
#include "Q7PluginTesting.h"
#include "RendererProcess.h"
#include "TempDir.h"
#include "q7wire/WideText.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

class LinkedRendererTest : public ::testing::Test {
protected:
    LinkedRendererTest()
    {
        std::filesystem::create_directories(dir / "data");
        ::setenv("Q7_RENDER_PORT", std::to_string(lease.port()).c_str(), 1);
        ::setenv("Q7_RENDER_PATH", V7IREDUZ_FOLDER, 1);
        ::setenv("Q7_LOG_DIR", (dir / "logs").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("V7IREDUZ_DATA_DIR", (dir / "data").c_str(), 1);
        // A renderer that Q7Plugin started ends by itself should a test die before shutting it down.
        ::setenv("V7IREDUZ_IDLE_EXIT_S", "60", 1);
        ::setenv("Q7_RENDER_TIMEOUT_MS", "5000", 1);
    }

    ~LinkedRendererTest() override
    {
        renderer.reset();
        // A renderer Q7Plugin started itself.
        q7test::requestOnPort(lease.port(), {{"request", "shutdown"}}, std::chrono::milliseconds(1000));
    }

    q7test::RendererProcess& startRenderer(std::vector<std::string> args = {})
    {
        renderer = std::make_unique<q7test::RendererProcess>(
            q7test::RendererProcess::Setup{lease.port(), dir / "data", dir / "renderer.log", std::move(args)});
        return *renderer;
    }

    std::wstring document(const std::string& name = "model.3dm") const
    {
        return q7wire::wideFromUtf8((dir / name).string());
    }

    // The plug-in's connection sequence up to the stream; the session is linked to document().
    SessionHandle connect()
    {
        int sync = 1;
        SetSyncMode(&sync);
        SessionHandle s = CreateSession();
        EXPECT_EQ(StartLinkQ7Render(document().c_str()), 0);
        SetGenMatInstances(s, true);
        SetModelFilePath(s, document().c_str());
        EXPECT_EQ(Q7InitTesslineClient("127.0.0.1", 1234, 90000, "rhino"), 0);
        Q7SetSceneSettings(s, 1.0f, 3, 0);
        return s;
    }

    // Polls as the plug-in's busy wait does, bounded: the first code other than 10.
    static int waitWhileBusy(SessionHandle s, std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        int code = Q7ProcessedSyncConnect(s);
        while (code == 10 && std::chrono::steady_clock::now() < deadline)
            code = Q7ProcessedSyncConnect(s);
        return code;
    }

    // The dump of the test's document, through the link.
    nlohmann::json documentDump()
    {
        const auto dump = q7plugin::testing::rendererDump();
        if (!dump)
            return nullptr;
        for (const auto& entry : (*dump)["documents"])
            if (entry["document"] == (dir / "model.3dm").string())
                return entry;
        return nullptr;
    }

    TempDir dir{"q7-link-тест"};
    q7test::PortLease lease;
    std::unique_ptr<q7test::RendererProcess> renderer;
};
