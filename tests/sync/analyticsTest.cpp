// Usage events as Ravelin receives them: the library of this build records every call in the file
// that RAVELIN_EVENTS_FILE names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BuildVersion.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "analytics/Q7ReporterGA.h"
#include "analytics/Q7ReporterPair.h"
#include "analytics/commonProperties.h"
#include "analytics/ravelin.h"
#include "common/q7PlugInAccess.h"
#include "plugin/Q7TidelinkPlugin.h"
#include "rhinoHost/RhinoHost.h"
#include "sensors_analytics_sdk.h"

namespace {

using Params = std::map<std::string, std::string>;

// pairCount is the number of pairs as sent, before they collapse into the map, so a key sent twice
// shows up as a mismatch. flag is filled from each entry.
struct RavelinCall {
    std::string event;
    Params params;
    size_t pairCount = 0;
    bool flag = true;
};

class Analytics : public ::testing::Test {
protected:
    Analytics()
    {
        ::setenv("RAVELIN_EVENTS_FILE", (dir / "events.jsonl").c_str(), 1);
        // The plug-in file points into the build's bin folder, where the library is found;
        // AMissingLibrary... points it elsewhere to make loading fail.
        rhinohost::setPlugInFile(&plugIn, binaryFolder() / "Q7Conv.rhp");
        setPlugInInstance(&plugIn);
    }
    ~Analytics() override { setPlugInInstance(nullptr); }

    std::vector<RavelinCall> reports() const
    {
        std::vector<RavelinCall> calls;
        std::ifstream in(dir / "events.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            const auto entry = nlohmann::json::parse(line);
            if (entry["call"] != "ReportGA")
                continue;
            // pairCount is taken from the raw params array, not from the map filled below.
            RavelinCall call{entry["event"], {}, entry["params"].size(), entry["flag"]};
            for (const auto& pair : entry["params"])
                call.params[pair[0]] = pair[1];
            calls.push_back(call);
        }
        return calls;
    }

    TempDir dir;
    CQ7TidelinkPlugIn plugIn;
};

TEST_F(Analytics, AnEventCarriesItsOwnPropertiesAndTheCommonOnes)
{
    CommonProperties = {{"env", "GLOBAL"}, {"platform_type", "tidelink"}};
    {
        Q7ReporterGA reporter("sync_view");
        reporter.addProperty("operation", "sync");
        // A later value for a key already set is dropped: the expected params keep "sync".
        reporter.addProperty("operation", "unsync");
        // The event's own value wins over the common one of the same key ("GLOBAL").
        reporter.addProperty("env", "TEST");
        // The largest uint64 appears in full decimal, with no signed wrap.
        reporter.addProperty("count", uint64_t{18446744073709551615u});
        reporter.addProperty("duration", int64_t{-3});
        reporter.addProperty("flag", true);
        reporter.addListProperty("dcclight_type", {"Point", "Spot"});
        // An empty list is sent as "[]", and Point and Spot as "[Point,Spot]".
        reporter.addListProperty("map_format", {});
    }
    const auto calls = reports();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, "S_sync_view");
    // The reporter sends the flag as false.
    EXPECT_FALSE(calls[0].flag);
    EXPECT_EQ(calls[0].pairCount, calls[0].params.size()) << "one pair per key";
    EXPECT_EQ(calls[0].params, (Params{{"operation", "sync"},
                                       {"env", "TEST"},
                                       {"platform_type", "tidelink"},
                                       {"count", "18446744073709551615"},
                                       {"duration", "-3"},
                                       {"flag", "true"},
                                       {"dcclight_type", "[Point,Spot]"},
                                       {"map_format", "[]"}}));
}

TEST_F(Analytics, APairReportsOnceToRavelinAndNothingLeavesTheSensorsKit)
{
    {
        Q7ReporterPair pair("sync_once");
        pair.addProperty("sync_once", "");
        // The sensors-side object also holds the property, yet the checks below show that it
        // queues nothing.
        EXPECT_EQ(std::get<std::string>(pair.sensor.getProperties().values().at("sync_once")), "");
    }
    {
        Q7ReporterGA silent("ignored");
        // With autoReport off, the end of the scope sends nothing, so only the pair's event
        // reaches the file.
        silent.autoReport = false;
        silent.addProperty("x", "y");
    }
    const auto calls = reports();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, "S_sync_once");
    EXPECT_EQ(calls[0].params, (Params{{"sync_once", ""}}));
    EXPECT_EQ(sensors_analytics::Sdk::QueuedEvents(), 0u);
    EXPECT_FALSE(sensors_analytics::Sdk::Flush());
    EXPECT_TRUE(PendingGaParams.empty());
}

TEST_F(Analytics, CommonPropertiesDescribeTheInstallation)
{
    initCommonProperties();
    // Exactly the six common keys, filled in without sending any event.
    EXPECT_EQ(CommonProperties.size(), 6u);
    EXPECT_EQ(CommonProperties.at("dcc_version"), std::string("rhino_") + buildversion::kVersionQuartet);
    EXPECT_EQ(CommonProperties.at("platform_type"), "tidelink");
    EXPECT_EQ(CommonProperties.at("if_live"), "true");
    EXPECT_EQ(CommonProperties.at("env"), "GLOBAL");
    EXPECT_EQ(CommonProperties.at("sync_version"), "1.1.3.0016");
    EXPECT_LE(CommonProperties.at("cid").size(), 32u);
    EXPECT_TRUE(reports().empty()) << "filling them sends nothing";
}

TEST_F(Analytics, EmptyEventNamesAreDroppedAndParametersDoNotLeakIntoTheNextEvent)
{
    // Dropped: the file holds two calls, both for "S_a".
    gaReport("", false);
    gaSetParam("S_a", "k", "1");
    gaSetParam("S_a", "k", "2");
    // The pending parameters go out with this report and are cleared, so the next report of the
    // same event carries none.
    gaReport("S_a", false);
    gaReport("S_a", true);
    const auto calls = reports();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].params, (Params{{"k", "2"}})) << "a later value replaces an earlier one";
    EXPECT_TRUE(calls[1].params.empty());
    // The flag passed to gaReport arrives unchanged.
    EXPECT_TRUE(calls[1].flag);
}

TEST_F(Analytics, AMissingLibraryFailsItsFirstUseAndIsTriedAgain)
{
    rhinohost::setPlugInFile(&plugIn, dir / "Q7Conv.rhp");
    try {
        // With no library in the test's folder, the first use throws with this message.
        gaInit(4, L"Rhino");
        FAIL() << "no Ravelin.dll in that folder";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to load Ravelin.dll");
    }
    {
        Q7ReporterGA reporter("lost");
        reporter.addProperty("k", "v");
    } // reports nothing and lets nothing out
    rhinohost::setPlugInFile(&plugIn, binaryFolder() / "Q7Conv.rhp");
    // Loading is tried again, and the first line in the file is the init call, so the failed
    // attempt and the reporter before it wrote nothing.
    gaInit(4, L"Rhino");
    std::ifstream in(dir / "events.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(nlohmann::json::parse(line),
              (nlohmann::json{{"call", "InitGAWithoutClientID"}, {"kind", 4}, {"application", "Rhino"}}));
    // The property of the lost report was not kept for later events.
    EXPECT_TRUE(PendingGaParams.empty());
}

} // namespace
