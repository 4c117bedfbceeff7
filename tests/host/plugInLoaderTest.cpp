// Loads the built plug-in into this process, as Rhino does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BuildVersion.h"
#include "PlugInLoader.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "afxwin.h"
#include "rhinoSdkApp.h"

namespace {

// Every build runs its plug-in in a host of its own Rhino version.
TEST(PlugInLoader, TheHostIsTheRhinoVersionOfTheBuild)
{
    // The version the host reports must equal the constants compiled into this build.
    EXPECT_EQ(RhinoVersion::MajorVersion(), buildversion::kMajor);
    EXPECT_EQ(RhinoVersion::VersionQuartetString(), ON_wString(buildversion::kVersionQuartet));
}

// Loads Q7Conv.rhp into this process and checks its exported declaration and the commands it
// registers. The inner scope ends the LoadedPlugIn, so the last check sees the commands removed on
// unload.
TEST(PlugInLoader, DeclaresItselfAndRegistersItsCommandsInConstructionOrder)
{
    // Q7_LOG_DIR points the plug-in's log at a temporary folder while it loads; it is unset again
    // at the end.
    TempDir logs;
    ::setenv("Q7_LOG_DIR", logs.path().c_str(), 1);
    // Counting commands already registered keeps the checks relative, whatever earlier tests left
    // behind.
    const size_t before = rhinohost::commands().size();
    {
        LoadedPlugIn plugIn;
        plugIn.load(binaryFolder() / "Q7Conv.rhp");

        const PlugInDeclaration& d = plugIn.declaration();
        EXPECT_EQ(d.name, L"Q7 Tidelink for Rhino");
        EXPECT_EQ(d.id, L"e0d5e210-02f6-4ee9-a2b0-1675e225d958");
        EXPECT_EQ(d.description, L"Direct Link for V7 Ireduz");
        EXPECT_EQ(static_cast<unsigned>(d.sdkVersion), 0x8C006509u);
        EXPECT_EQ(static_cast<unsigned>(d.sdkServiceRelease), buildversion::kSdkServiceRelease);
        EXPECT_EQ(d.mfcVersion, 0xE00);
        EXPECT_EQ(d.mscVersion, 0x789);
        EXPECT_TRUE(d.usesMfc);
        // Only the length is compared, so any build time written in the same date-time form
        // passes.
        EXPECT_EQ(d.version.size(), std::string("Dec  1 2025 14:54:18").size());

        ASSERT_NE(plugIn.plugIn(), nullptr);
        EXPECT_NE(plugIn.application(), nullptr);
        const auto& order = plugIn.registration().constructionOrder;
        // Thirteen constructions: the plug-in object plus the twelve commands listed below.
        ASSERT_EQ(order.size(), 13u);
        EXPECT_EQ(order.front(), "plugin") << "the plug-in object comes before the commands";

        const struct {
            const wchar_t* name;
            const wchar_t* uuid;
        } commands[] = {
            {L"Q7TidelinkVersion", L"47943140-E68B-4374-B735-9859CAD5E6FC"},
            {L"Q7TidelinkStart", L"9C9B275D-0148-42C7-ADD2-00A794FF6F2F"},
            {L"Q7TidelinkStop", L"1443721B-26FE-40E0-AF40-52FA39F8B90E"},
            {L"Q7TidelinkSendModel", L"3BF781DA-A3B7-4420-8292-C834324D876C"},
            {L"Q7TidelinkTidelinkOn", L"27EABCDA-C302-4BB4-98FA-15C9FF098142"},
            {L"Q7TidelinkTidelinkOff", L"E3F95DA1-73F4-4032-BA47-A564325CF343"},
            {L"Q7TidelinkViewSyncOn", L"28E08B84-C7B2-4581-A786-EB17CAA9166D"},
            {L"Q7TidelinkViewSyncOff", L"D0AE04D8-0B9C-45A7-9934-34BB2B68607B"},
            {L"Q7TidelinkSendScenes", L"D68D7018-B2D3-460E-A308-E47597F2BFAC"},
            {L"Q7TidelinkSendLights", L"9AE673F9-FACB-4138-BC2A-7361025180C2"},
            {L"Q7TidelinkSettings", L"E625C4A0-1CC1-4597-BCA6-5230C427C87B"},
            {L"Q7TidelinkExport", L"189BC71B-C1E3-43F3-ABBE-3A0B037DA086"},
        };
        // Each command must be found both by its English name and by its UUID, and both lookups
        // must give the same object.
        for (const auto& c : commands) {
            CRhinoCommand* byName = rhinohost::findCommand(c.name);
            ASSERT_NE(byName, nullptr) << c.name;
            EXPECT_EQ(rhinohost::findCommand(c.uuid), byName) << c.name;
            EXPECT_FALSE(byName->IsTransparent());
            EXPECT_FALSE(byName->DoNotRepeat());
            EXPECT_EQ(byName->PlugIn(), nullptr);
        }
        // Loading adds exactly the twelve commands.
        EXPECT_EQ(rhinohost::commands().size(), before + 12);
    }
    EXPECT_EQ(rhinohost::commands().size(), before) << "unloading destroys the commands";
    ::unsetenv("Q7_LOG_DIR");
}

TEST(PlugInLoader, RefusesALibraryThatIsNoPlugIn)
{
    LoadedPlugIn plugIn;
    try {
        // This library loads but lacks the RhinoPlugInName export, so load throws and nothing
        // stays loaded.
        plugIn.load(binaryFolder() / "libwinapi.so");
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("not a Rhino plug-in (no RhinoPlugInName)"), std::string::npos);
    }
    EXPECT_FALSE(plugIn.isLoaded());
    // A path that does not exist also throws.
    EXPECT_THROW(plugIn.load("/nonexistent/Q7Conv.rhp"), std::runtime_error);
}

} // namespace
