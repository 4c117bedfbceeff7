// The progress classes on a document's status-bar meter: scaling to at most 65,535 steps, the
// two mutex variants' refresh rules, and what reaches the meter. On Rhino 6 the application's
// meter, which takes the range unscaled.
#include <gtest/gtest.h>

#include <mutex>
#include <spdlog/details/null_mutex.h>
#include <thread>
#include <vector>

#include <glib.h>

#include "progress/RhinoProgressCallbackGeneric.h"
#include "rhinoHost/ProgressMeter.h"
#include "rhinoSdk.h"

namespace {

using rhinohost::MeterStep;
using Locking = RhinoProgressCallbackGeneric<std::mutex>;
using SelfRefreshing = RhinoProgressCallbackGeneric<spdlog::details::null_mutex>;

// Reads the scaled state back through the meter: finish shows the maximum, refresh the position.
template <typename P>
int shownPosition(const CRhinoDoc& doc, P& progress)
{
    // Clearing first means the last recorded step is this refresh's. If the refresh records
    // nothing, the result is -1.
    rhinohost::clearMeterRecord(doc);
    progress.refresh();
    const auto steps = rhinohost::meterRecord(doc);
    return steps.empty() ? -1 : steps.back().position;
}

// A started step shows its lower end as the position.
MeterStep started(int lower, int upper, const wchar_t* label) { return {MeterStep::started, lower, upper, lower, label}; }

#if Q7_RHINO_VERSION != 6

TEST(Progress, ScalesLargeRangesDownTo65535Steps)
{
    const struct {
        uint64_t hi;
        int shownMaximum;
    } cases[] = {
        {0, 0},           // divisor 1
        {1, 1},           // divisor 1
        {65534, 65534},   // divisor 1, the largest unscaled range
        {65535, 32767},   // divisor 2
        {100000, 50000},  // divisor 2
        {131070, 43690},  // divisor 3
        {uint64_t{1} << 40, 65534},
    };
    // The expected maxima fit a divisor of hi / 65535 + 1. For example, 100000 / 65535 is 1, so
    // the divisor is 2 and the maximum is 50000. Likewise 131070 gives divisor 3 and 43690.
    for (const auto& c : cases) {
        CRhinoDoc doc;
        Locking progress(&doc);
        progress.start(0, c.hi, L"Exporting mesh.");
        const auto steps = rhinohost::meterRecord(doc);
        ASSERT_FALSE(steps.empty()) << c.hi;
        EXPECT_EQ(steps.front(), started(0, c.shownMaximum, L"Exporting mesh.")) << c.hi;
        progress.finish();
        const auto after = rhinohost::meterRecord(doc);
        ASSERT_GE(after.size(), 3u);
        // finish records a move to the maximum and then the end, so there are at least three steps
        // counting the start.
        EXPECT_EQ(after[after.size() - 2].kind, MeterStep::moved) << "finish refreshes at the maximum";
        EXPECT_EQ(after[after.size() - 2].position, c.shownMaximum) << c.hi;
        EXPECT_EQ(after.back().kind, MeterStep::ended) << c.hi;
    }
}

TEST(Progress, AdvanceAndSetPositionWorkInScaledSteps)
{
    CRhinoDoc doc;
    Locking progress(&doc);
    progress.start(0, 100000, L"");
    progress.setPosition(99999);
    // With divisor 2, 99999 / 2 is truncated to 49999.
    EXPECT_EQ(shownPosition(doc, progress), 49999) << "setPosition divides by the divisor";
    progress.setPosition(200000);
    EXPECT_EQ(shownPosition(doc, progress), 100000) << "setPosition does not clamp";

    progress.setPosition(0);
    const struct {
        int advance;
        int shown;
    } steps[] = {{1, 0}, {1, 1}, {3, 2}, {1, 3}, {200000, 50000}, {2, 50000}};
    for (const auto& s : steps) {
        progress.advance(s.advance);
        EXPECT_EQ(shownPosition(doc, progress), s.shown) << "after advance(" << s.advance << ")";
    }
    EXPECT_FALSE(progress.isCancelled());
}

TEST(Progress, TheLockingVariantOnlyRecordsUntilTheUiRefreshes)
{
    CRhinoDoc doc;
    Locking progress(&doc);
    progress.start(0, 1000, L"");
    rhinohost::clearMeterRecord(doc);
    std::vector<std::thread> workers;
    // Four threads advance 100 steps each, 400 in all, without ever touching the meter. The meter
    // shows the total only when the test thread refreshes.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&progress] {
            for (int i = 0; i < 100; ++i)
                progress.advance(1);
        });
    for (auto& t : workers)
        t.join();
    EXPECT_TRUE(rhinohost::meterRecord(doc).empty()) << "workers never touch the meter";
    EXPECT_EQ(shownPosition(doc, progress), 400);
}

TEST(Progress, TheSelfRefreshingVariantRefreshesOnStepsAndAtTheEnd)
{
    CRhinoDoc doc;
    SelfRefreshing progress(&doc);
    progress.start(0, 1, L"Run V7 Ireduz ...");
    // Reaching the end of the range records a move at once, without a refresh.
    progress.setPosition(1);
    auto steps = rhinohost::meterRecord(doc);
    ASSERT_EQ(steps.size(), 2u) << "the end of the range is shown at once";
    EXPECT_EQ(steps[1], (MeterStep{MeterStep::moved, 0, 1, 1, L""}));

    progress.start(0, 100, L"");
    rhinohost::clearMeterRecord(doc);
    // Within 66 ms of the start, the position is not even stored, so the refresh below still shows
    // 0. The next advance of 3 then counts from 0.
    progress.setPosition(50);
    EXPECT_TRUE(rhinohost::meterRecord(doc).empty()) << "within 66 ms of the start nothing is shown or stored";
    EXPECT_EQ(shownPosition(doc, progress), 0);
    rhinohost::clearMeterRecord(doc);
    progress.advance(3);
    steps = rhinohost::meterRecord(doc);
    ASSERT_EQ(steps.size(), 1u) << "every advance that makes a step refreshes";
    EXPECT_EQ(steps[0].position, 3);
    progress.setPosition(100);
    EXPECT_EQ(rhinohost::meterRecord(doc).back().position, 100);
}

TEST(Progress, MadeForADocumentLocksAndStartsAtNothing)
{
    CRhinoDoc doc;
    // A progress made for a document uses the locking variant.
    auto progress = makeRhinoProgressCallback(&doc);
    ASSERT_NE(dynamic_cast<Locking*>(progress.get()), nullptr);
    // Even an empty range records a move at 0 before the meter ends.
    progress->start(0, 0, L"");
    progress->finish();
    const auto steps = rhinohost::meterRecord(doc);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1], (MeterStep{MeterStep::moved, 0, 0, 0, L""}));
    EXPECT_EQ(steps[2].kind, MeterStep::ended);
}

#else

MeterStep moved(int lower, int upper, int position) { return {MeterStep::moved, lower, upper, position, L""}; }
MeterStep ended(int lower, int upper, int position) { return {MeterStep::ended, lower, upper, position, L""}; }

TEST(Progress, Rhino6DrivesTheApplicationsMeterWithTheRangeUnscaled)
{
    CRhinoDoc doc;
    rhinohost::clearApplicationMeterRecord();
    Locking progress(&doc);
    // Rhino 6 drives the application's meter with the range as given. Advancing 99999 by 5 stops
    // at 100000, and finish adds no move of its own.
    progress.start(0, 100000, L"Exporting mesh.");
    progress.setPosition(99999);
    progress.refresh();
    progress.advance(5);
    progress.refresh();
    progress.finish();
    EXPECT_EQ(rhinohost::applicationMeterRecord(),
              (std::vector<MeterStep>{started(0, 100000, L"Exporting mesh."), moved(0, 100000, 99999),
                                      moved(0, 100000, 100000), ended(0, 100000, 100000)}))
        << "positions as they are, advance stops at the end, finish only ends the meter";
    EXPECT_TRUE(rhinohost::meterRecord(doc).empty()) << "the document has no meter of its own";
    EXPECT_FALSE(progress.isCancelled());
}

TEST(Progress, Rhino6StartSetsTheRangeThatPositionsAreMeasuredIn)
{
    CRhinoDoc doc;
    SelfRefreshing progress(&doc);
    progress.start(0, 1000, L"");
    progress.advance(700);
    // A second, smaller range: advancing starts at its lower end and stops at its upper one.
    progress.start(5, 10, L"Run V7 Ireduz ...");
    rhinohost::clearApplicationMeterRecord();
    progress.advance(1);
    progress.advance(100);
    EXPECT_EQ(rhinohost::applicationMeterRecord(),
              (std::vector<MeterStep>{moved(5, 10, 6), moved(5, 10, 10)}));

    rhinohost::clearApplicationMeterRecord();
    progress.start(0, 1, L"Run V7 Ireduz ...");
    progress.setPosition(1);
    EXPECT_EQ(rhinohost::applicationMeterRecord().back(), moved(0, 1, 1)) << "the end of the range is shown at once";
}

TEST(Progress, Rhino6FitsARangeBeyondTheMetersIntIntoIt)
{
    CRhinoDoc doc;
    rhinohost::clearApplicationMeterRecord();
    Locking progress(&doc);
    // 2^40 does not fit in the meter's int, so the range is scaled, but its upper end stays above
    // 2^30.
    const uint64_t hi = uint64_t{1} << 40;
    progress.start(0, hi, L"");
    progress.setPosition(hi / 2);
    progress.refresh();
    const auto steps = rhinohost::applicationMeterRecord();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_GT(steps[0].upper, 1 << 30) << "scaled no further than the int needs";
    EXPECT_EQ(steps[1].position, steps[0].upper / 2);
}

TEST(Progress, Rhino6PumpsNoMessages)
{
    bool ran = false;
    // The idle callback would set ran only if a main-loop iteration ran while the progress calls
    // worked.
    const guint source = g_idle_add(
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &ran);
    CRhinoDoc doc;
    SelfRefreshing progress(&doc);
    progress.start(0, 3, L"");
    progress.advance(1);
    progress.setPosition(3);
    progress.finish();
    EXPECT_FALSE(ran) << "pending user-interface work waited";
    // ran is a local variable, so a source still pending must be removed before ran goes out of
    // scope.
    if (!ran)
        g_source_remove(source);
}

#endif

} // namespace
