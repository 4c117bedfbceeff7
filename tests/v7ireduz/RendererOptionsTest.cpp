// The renderer's command line and its environment equivalents.
#include "RendererOptions.h"

#include <cstdlib>
#include <gtest/gtest.h>

using v7ireduz::RendererOptions;

TEST(RendererOptions, ServerOptionsFromTheCommandLineAndTheEnvironment)
{
    ::setenv("V7IREDUZ_BUSY_MS", "250", 1);
    ::setenv("V7IREDUZ_RENDERING", "1", 1);
    ::setenv("Q7_RENDER_PORT", "4321", 1);
    // None of the client flags is given, so parse yields Serve mode. busy-ms appears in both the
    // environment (250) and on the command line (75), and the command line must win.
    const auto o = RendererOptions::parse({"--version", "2.6.9.10", "--refuse-links", "--busy-ms", "75", "--ready-fd", "3",
                                           "--data-dir", "/tmp/x", "--startup-ms", "10"});
    ::unsetenv("V7IREDUZ_BUSY_MS");
    ::unsetenv("V7IREDUZ_RENDERING");
    ::unsetenv("Q7_RENDER_PORT");
    EXPECT_EQ(o.mode, RendererOptions::Mode::Serve);
    // No --port is given, so the port can only have come from Q7_RENDER_PORT.
    EXPECT_EQ(o.port, 4321);
    EXPECT_EQ(o.state.version, "2.6.9.10");
    EXPECT_TRUE(o.state.refuseLinks);
    EXPECT_TRUE(o.state.rendering) << "from the environment";
    EXPECT_EQ(o.state.busyMs, 75) << "the command line wins";
    EXPECT_EQ(o.readyFd, 3);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.startupMs, 10);
}

TEST(RendererOptions, ClientModes)
{
    // --dump with no following file chooses Dump. With a file it chooses DumpPackage and keeps the
    // file name.
    EXPECT_EQ(RendererOptions::parse({"--dump"}).mode, RendererOptions::Mode::Dump);
    const auto package = RendererOptions::parse({"--dump", "scene.q7a"});
    EXPECT_EQ(package.mode, RendererOptions::Mode::DumpPackage);
    EXPECT_EQ(package.file, "scene.q7a");
    // Each --set is key=value, and the value is typed by its key: "1" becomes true for rendering,
    // "40" the integer 40, and version stays text.
    const auto set = RendererOptions::parse({"--set", "rendering=1", "--set", "busyMs=40", "--set", "version=2.8.0.1", "--port", "9"});
    EXPECT_EQ(set.mode, RendererOptions::Mode::Set);
    EXPECT_EQ(set.values, nlohmann::json({{"rendering", true}, {"busyMs", 40}, {"version", "2.8.0.1"}}));
    EXPECT_EQ(set.port, 9);
    EXPECT_EQ(RendererOptions::parse({"--shutdown"}).mode, RendererOptions::Mode::Shutdown);
}

TEST(RendererOptions, BadArgumentsAreRefusedWithAMessage)
{
    // The cases are a non-numeric port, a port above 65535, a negative busy time, a ready
    // descriptor of 1, a --set without "=", a value of the wrong type, an unknown flag and a flag
    // missing its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "http"}, {"--port", "70000"}, {"--busy-ms", "-5"}, {"--ready-fd", "1"}, {"--set", "rendering"},
        {"--set", "busyMs=soon"}, {"--frobnicate"}, {"--port"},
    };
    for (const auto& args : bad)
        EXPECT_THROW(RendererOptions::parse(args), std::invalid_argument) << args[0];
}

TEST(RendererState, ControlValuesAreChecked)
{
    v7ireduz::RendererState state;
    // apply takes a JSON object of control values and writes each valid member into the field of
    // the same name.
    state.apply({{"unlink", true}, {"busyMs", 5}});
    EXPECT_TRUE(state.unlink);
    EXPECT_EQ(state.busyMs, 5);
    // A negative busy time, a non-boolean rendering flag and an unknown key each throw
    // invalid_argument.
    EXPECT_THROW(state.apply({{"busyMs", -1}}), std::invalid_argument);
    EXPECT_THROW(state.apply({{"rendering", "yes"}}), std::invalid_argument);
    EXPECT_THROW(state.apply({{"warp", true}}), std::invalid_argument);
}
