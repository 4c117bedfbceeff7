/*
 * Checks the plug-in's command-line replies and identity. The fixture sends host printing into
 * printed in SetUp and removes that sink in TearDown, so each test sees only its own output.
 */
#include <gtest/gtest.h>

#include "common/q7CommandLine.h"
#include "common/q7PlugInIdentity.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "rhinoHost/RhinoHost.h"

namespace {

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        rhinohost::setPrintSink([this](std::string_view text) { printed += text; });
    }
    void TearDown() override { rhinohost::setPrintSink({}); }

    std::string printed;
};

TEST_F(CommandLine, RepliesCarryThePrefixAndTheirOwnLineEnd)
{
    // printToCommandLine keeps the caller's own newline, while printLine adds one; both add the
    // prefix.
    printToCommandLine("Success.\n");
    printLine("Success");
    EXPECT_EQ(printed, "Q7 Tidelink: Success.\nQ7 Tidelink: Success\n");
    EXPECT_STREQ(messageBoxTitle(), L"Q7 Tidelink");
}

TEST_F(CommandLine, AboutLineNamesVersionAndBuildAndEndsWithABlank)
{
    CQ7TidelinkPlugIn plugIn;
    const std::wstring line = plugIn.aboutLine().str();
    // Widens the narrow build stamp one char at a time, which assumes plain ASCII.
    const std::wstring stamp(kBuildStamp, kBuildStamp + std::strlen(kBuildStamp));
    EXPECT_EQ(line, L"Q7 Tidelink for Rhino 1.1.3.0016 (" + stamp + L") \n");
    EXPECT_STREQ(plugIn.PlugInVersion(), L"1.1.3.0016");
    EXPECT_EQ(plugIn.PlugInID(), ON_UuidFromString("E0D5E210-02F6-4EE9-A2B0-1675E225D958"));
    EXPECT_EQ(plugIn.PlugInLoadTime(), CRhinoPlugIn::load_plug_in_at_startup);
}

} // namespace
