// Named views sent as renderer scenes to a renderer of the test's own.
#include <cmath>
#include <limits>

#include "SyncSendFixture.h"
#include "sync/namedViews.h"

namespace {

using nlohmann::json;

class NamedViews : public SyncSendTest {
protected:
    // A camera at (1, 2, 100) looking down at its target (1, 2, 0), 20 units wide.
    ON_UUID addNamedView(const std::wstring& name, ON::view_projection projection)
    {
        // Only a parallel view gets an explicit frustum, 20 units wide from -10 to 10. A
        // perspective view keeps the viewport's default.
        ON_3dmView view;
        view.m_name = ON_wString(name);
        view.m_named_view_id = ON_CreateUuid();
        view.m_vp.SetProjection(projection);
        view.m_vp.SetCameraLocation(ON_3dPoint(1, 2, 100));
        view.m_vp.SetTargetPoint(ON_3dPoint(1, 2, 0));
        if (projection == ON::parallel_view)
            view.m_vp.SetFrustum(-10, 10, -5, 5, 1, 1000);
        edit.addNamedView(view);
        return view.m_named_view_id;
    }
};

// With no views, only SendScenes is called, still naming the document's path.
TEST_F(NamedViews, NoNamedViewsSendsAnEmptyList)
{
    linked();
    sendScenes(session, &doc, 1.0f);
    const auto sent = calls({"AddScene", "SendScenes"});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["args"]["documentPath"], (dir / "model.3dm").string());
}

// The two views named "Front" are both sent, in the order they were added, and told apart only by
// their ids.
TEST_F(NamedViews, EachViewBecomesASceneTwinNamesApartByTheirIds)
{
    const ON_UUID front = addNamedView(L"Front", ON::perspective_view);
    const ON_UUID top = addNamedView(L"Top", ON::parallel_view);
    const ON_UUID again = addNamedView(L"Front", ON::perspective_view);
    linked();
    sendScenes(session, &doc, 10.0f);

    const auto sent = calls({"AddScene", "SendScenes"});
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0]["args"]["id"], guidText(front));
    EXPECT_EQ(sent[1]["args"]["id"], guidText(top));
    EXPECT_EQ(sent[2]["args"]["id"], guidText(again));
    EXPECT_EQ(sent[0]["args"]["name"], "Front");
    EXPECT_EQ(sent[1]["args"]["name"], "Top");
    EXPECT_EQ(sent[2]["args"]["name"], "Front");
    EXPECT_EQ(sent[3]["function"], "SendScenes");

    // Perspective: the camera where it is, axes exchanged, scaled; the horizontal angle.
    const json& perspective = sent[0]["args"];
    // With factor 10, the camera (1, 2, 100) becomes (20, 10, 1000) with x and y exchanged. The up
    // direction becomes (1, 0, 0).
    EXPECT_EQ(perspective["camera"], (json{20, 10, 1000, 0, 0, -1, 1, 0, 0}));
    EXPECT_NEAR(perspective["fov"].get<double>(), 2 * ON_DegreesFromRadians(std::atan(0.0546302489843790 / 0.1)), 1e-4);
    // Parallel: 5 degrees, the camera backed off along its view until they cover the 20 units.
    const json& parallel = sent[1]["args"];
    EXPECT_EQ(parallel["fov"], 5.0);
    // A half-width of 10 at 2.5 degrees puts the camera about 229 units from the target. After the
    // factor of 10, that is a z of about 2290.
    const double distance = 10.0 / std::tan(ON_RadiansFromDegrees(2.5));
    EXPECT_FLOAT_EQ(parallel["camera"][0].get<float>(), 20.0f);
    EXPECT_FLOAT_EQ(parallel["camera"][1].get<float>(), 10.0f);
    EXPECT_NEAR(parallel["camera"][2].get<double>(), distance * 10, 1e-2);

    const json dumped = documentDump();
    ASSERT_TRUE(dumped.is_object());
    EXPECT_EQ(dumped["scenes"]["list"].size(), 3u) << dumped["scenes"].dump();
}

TEST_F(NamedViews, AFactorThatIsNoLengthCountsAsMetres)
{
    addNamedView(L"Front", ON::perspective_view);
    linked();
    for (const float factor : {std::numeric_limits<float>::quiet_NaN(), 0.0f}) {
        q7plugin::testing::clearJournal();
        sendScenes(session, &doc, factor);
        const auto sent = calls({"AddScene"});
        ASSERT_EQ(sent.size(), 1u);
        // At the fallback scale of 100, the camera's z of 100 becomes 10000.
        EXPECT_EQ(sent[0]["args"]["camera"][2], 10000.0) << factor;
    }
}

} // namespace
