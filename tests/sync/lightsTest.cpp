// Lights sent to a renderer of the test's own: the structured calls (2.7 and later) and the XML
// document (older renderers), the selection, the frames and the statistics.
#include <cmath>
#include <limits>

#include "SyncSendFixture.h"
#include "sync/lights.h"

namespace {

using nlohmann::json;

// Every function name that either path of sending lights can record, structured calls and the XML
// document alike. One calls() query with this list therefore catches both paths, so a test can
// check that one path left none of the other's calls.
const std::vector<std::string> kLightCalls = {"Q7ClearLights",   "Q7ClearPathElementNames",   "Q7SetPathElementName",
                                              "Q7AddLight",      "Q7SetEntityStringProperty", "Q7SetEntityIntProperty",
                                              "Q7SetEntityFloatProperty", "Q7SetEntityFloatArrayProperty",
                                              "Q7SendLights",    "SendLightsDataXml"};

class Lights : public SyncSendTest {
protected:
    // The style, location and sizes go on the light, and the name and layer go on its attributes.
    // By default the light sits at (1, 2, 3) with zero length and width, which the point light in
    // each test relies on.
    const CRhinoLight& addLight(const std::wstring& name, ON::light_style style, const std::wstring& layer,
                                const ON_3dPoint& location = ON_3dPoint(1, 2, 3),
                                const ON_3dVector& length = ON_3dVector(0, 0, 0),
                                const ON_3dVector& width = ON_3dVector(0, 0, 0))
    {
        ON_Light light;
        light.SetStyle(style);
        light.SetLocation(location);
        light.SetLength(length);
        light.SetWidth(width);
        ON_3dmObjectAttributes attributes;
        attributes.m_name = ON_wString(name);
        attributes.m_layer_index = build.layerIndex(layer);
        return edit.addLight(light, attributes);
    }
    // The layer's id as text, the form the renderer receives as a light's group_id and as a path
    // element key.
    std::string layerId(const std::wstring& name) { return guidText(doc.m_layer_table[build.layerIndex(name)].Id()); }

    // Each light entity's properties as key and value, in the order they were set.
    static std::map<std::string, std::vector<std::pair<std::string, json>>> entities()
    {
        std::map<std::string, std::vector<std::pair<std::string, json>>> out;
        for (const auto& c : calls({"Q7SetEntityStringProperty", "Q7SetEntityIntProperty", "Q7SetEntityFloatProperty",
                                    "Q7SetEntityFloatArrayProperty"})) {
            // Every entity property call in these tests is expected to carry kind 1.
            EXPECT_EQ(c["args"]["kind"], 1);
            const auto& a = c["args"];
            // Array properties carry "values" and the others "value". Appending in journal order
            // keeps each light's properties in the order they were set.
            out[a["id"]].emplace_back(a["key"], a.contains("values") ? a["values"] : a["value"]);
        }
        return out;
    }
};

TEST_F(Lights, ADocumentWithoutLightsClearsNamesTheDocumentAndSends)
{
    linked();
    // Even with no lights, the renderer gets four calls: both clears, the document's own name at
    // key "0", and the send.
    sendLights(session, &doc, 0.1f);
    const auto sent = calls(kLightCalls);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0]["function"], "Q7ClearLights");
    EXPECT_EQ(sent[1]["function"], "Q7ClearPathElementNames");
    EXPECT_EQ(sent[2]["args"], (json{{"key", "0"}, {"name", "model.3dm"}}));
    EXPECT_EQ(sent[3]["function"], "Q7SendLights");
    // The count starts at -1 so that the check proves lightStatistics wrote it.
    int count = -1;
    std::vector<int> types;
    lightStatistics(count, types);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(types.empty());
}

// The key light is disabled, the Fill layer is invisible, "gone" is deleted, and "sun" and "sky"
// are directional and ambient. Only key, spot, tube and panel are expected to arrive.
TEST_F(Lights, EveryPointSpotLinearAndRectangularLightIsSentOnOrOffLayersNamedOnce)
{
    build.layer(L"Keys").layer(L"Fill").invisible().done();
    const auto& key = addLight(L"key", ON::world_point_light, L"Keys");
    edit.modifyLight(key, [&] {
        ON_Light off = key.Light();
        off.Enable(false);
        return off;
    }());
    const auto& spot = addLight(L"spot", ON::world_spot_light, L"Fill");
    edit.deleteObject(addLight(L"gone", ON::world_point_light, L"Keys"));
    addLight(L"sun", ON::world_directional_light, L"Keys");
    addLight(L"sky", ON::ambient_light, L"Fill");
    const auto& tube = addLight(L"tube", ON::world_linear_light, L"Keys", ON_3dPoint(0, 0, 0), ON_3dVector(12.34, 0, 0));
    const auto& panel = addLight(L"", ON::world_rectangular_light, L"Fill", ON_3dPoint(0, 0, 5), ON_3dVector(2, 0, 0),
                                 ON_3dVector(0, 3, 0));
    const std::string keyId = guidText(doc.m_light_table[0].Id()), spotId = guidText(spot.Id()),
                      tubeId = guidText(tube.Id()), panelId = guidText(panel.Id());

    linked();
    sendLights(session, &doc, 1.0f);

    std::vector<json> names, added;
    for (const auto& c : calls({"Q7SetPathElementName"}))
        names.push_back(c["args"]);
    for (const auto& c : calls({"Q7AddLight"}))
        added.push_back(c["args"]["id"]);
    // The document comes first at key "0". Then each layer follows once, in the order its first
    // light was added, however many lights it holds.
    EXPECT_EQ(names, (std::vector<json>{{{"key", "0"}, {"name", "model.3dm"}},
                                        {{"key", layerId(L"Keys")}, {"name", "Keys"}},
                                        {{"key", layerId(L"Fill")}, {"name", "Fill"}}}));
    EXPECT_EQ(added, (std::vector<json>{keyId, spotId, tubeId, panelId}));
    const auto names2 = functionNames();
    // The send is expected after every entity property.
    EXPECT_EQ(names2.back(), "Q7SendLights");

    const auto props = entities();
    const std::vector<std::pair<std::string, json>> tubeProps = props.at(tubeId);
    std::vector<std::string> keys;
    for (const auto& [k, v] : tubeProps)
        keys.push_back(k);
    // A linear or rectangular light has size_x and size_y before transform. A point light has
    // neither, so it has seven properties instead of nine.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "path", "type", "light_name", "brightness", "group_id", "size_x",
                                              "size_y", "transform"}));
    EXPECT_EQ(tubeProps[0].second, tubeId);
    EXPECT_EQ(tubeProps[1].second, "Lights/" + tubeId);
    EXPECT_EQ(tubeProps[2].second, 2);
    EXPECT_EQ(tubeProps[3].second, "tube" + tubeId.substr(0, 4));
    // Every light in these tests shows a brightness of 40.
    EXPECT_EQ(tubeProps[4].second, 40.0);
    EXPECT_EQ(tubeProps[5].second, layerId(L"Keys"));
    EXPECT_EQ(tubeProps[6].second, 0.0) << "no width";
    // size_x comes from the width and size_y from the length. For the panel, width (0, 3, 0) gives
    // 30 and length (2, 0, 0) gives 20.
    EXPECT_EQ(tubeProps[7].second, 123.0) << "12.34 units at factor 1, times 10, truncated";
    EXPECT_EQ(props.at(keyId).size(), 7u) << "a point light has no sizes";
    EXPECT_EQ(props.at(panelId)[3].second, panelId.substr(0, 4)) << "an empty name leaves the id's first characters";
    EXPECT_EQ(props.at(panelId)[6].second, 30.0);
    EXPECT_EQ(props.at(panelId)[7].second, 20.0);

    const json dumped = documentDump();
    ASSERT_TRUE(dumped.is_object());
    // The renderer's stored document keeps the same four lights.
    EXPECT_EQ(dumped["lights"].size(), 4u) << dumped["lights"].dump();

    int count = 0;
    std::vector<int> types;
    lightStatistics(count, types);
    EXPECT_EQ(count, 4);
    // The type codes of the four sent lights in order: point 0, spot 1, linear 2, rectangular 3.
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3}));

    // They stay until the next send, also in a later session.
    DestroySession(session);
    session = CreateSession();
    types.clear();
    lightStatistics(count, types);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(types.size(), 4u);
}

TEST_F(Lights, AnOlderRendererGetsOneXmlDocument)
{
    // The layer name has characters that must be escaped in XML, which the expected GroupName
    // checks.
    build.layer(L"Keys & <Fill>").done();
    const auto& key = addLight(L"key", ON::world_point_light, L"Keys & <Fill>");
    const auto& tube = addLight(L"tube", ON::world_linear_light, L"Keys & <Fill>", ON_3dPoint(0, 0, 0),
                                ON_3dVector(12.34, 0, 0));
    const std::string keyId = guidText(key.Id()), tubeId = guidText(tube.Id()), layer = layerId(L"Keys & <Fill>");

    // A version below 2.7 selects the XML document instead of structured calls.
    linked({"--version", "2.6.9.10"});
    sendLights(session, &doc, 1.0f);

    // Layer groups come first, then the light sources, then the document's group last with id 0
    // and an empty parent. The tube's translation 0,6.17,0 is half of its length (12.34, 0, 0),
    // with x and y exchanged. Its SizeY is 12 here, where the structured call gives 123.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>"
        "<LightGroup><GroupId>" + layer + "</GroupId><ParentGroupId>0</ParentGroupId>"
        "<GroupName>Keys &amp; &lt;Fill&gt;</GroupName></LightGroup>"
        "<LightSource><UpdateMode>0</UpdateMode><LightId>" + keyId + "</LightId><ParentGroupId>" + layer +
        "</ParentGroupId><LightName>key" + keyId.substr(0, 4) + "</LightName><type>0</type><Brightness>40</Brightness>"
        "<Transform>1,0,0,0,0,1,0,0,0,0,1,0,2,1,3,1</Transform></LightSource>"
        "<LightSource><UpdateMode>0</UpdateMode><LightId>" + tubeId + "</LightId><ParentGroupId>" + layer +
        "</ParentGroupId><LightName>tube" + tubeId.substr(0, 4) + "</LightName><type>2</type><Brightness>40</Brightness>"
        "<SizeX>0</SizeX><SizeY>12</SizeY><Transform>0,0,1,0,0,1,0,0,-1,0,0,0,0,6.17,0,1</Transform></LightSource>"
        "<LightGroup><GroupId>0</GroupId><ParentGroupId/><GroupName>model.3dm</GroupName></LightGroup></Root>";
    const auto sent = calls(kLightCalls);
    ASSERT_EQ(sent.size(), 1u) << "no structured call";
    EXPECT_EQ(sent[0]["args"]["documentPath"], (dir / "model.3dm").string());
    EXPECT_EQ(sent[0]["args"]["xml"], expected);
    EXPECT_EQ(documentDump()["lightsXml"]["xml"], expected);
}

TEST_F(Lights, AFactorThatIsNoLengthCountsAsMetres)
{
    build.layer(L"Keys").done();
    addLight(L"key", ON::world_point_light, L"Keys");
    linked();
    // Each of these factors is expected to scale like 100. With x and y exchanged, (1, 2, 3)
    // becomes (200, 100, 300).
    for (const float factor : {std::numeric_limits<float>::quiet_NaN(), 0.0f, -1.0f, 1e-12f,
                               std::numeric_limits<float>::infinity()}) {
        // Clearing the journal leaves only this send's transform call to check.
        q7plugin::testing::clearJournal();
        sendLights(session, &doc, factor);
        const auto transform = calls({"Q7SetEntityFloatArrayProperty"});
        ASSERT_EQ(transform.size(), 1u);
        EXPECT_EQ(transform[0]["args"]["values"], (json{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 200, 100, 300, 1})) << factor;
    }
}

TEST(LightFrame, EachTypeGetsItsFrameAndOtherKindsNone)
{
    const auto lightOf = [](ON::light_style style, ON_3dVector length, ON_3dVector width, ON_3dVector direction) {
        ON_Light l;
        l.SetStyle(style);
        l.SetLocation(ON_3dPoint(1, 2, 3));
        l.SetLength(length);
        l.SetWidth(width);
        l.SetDirection(direction);
        return l;
    };
    // The factor is 2 for every case below. For the first linear case, (1, 2, 3) plus half of
    // length (0, 4, 0) and half of width (2, 0, 0) is (2, 4, 3). Exchanging x and y and doubling
    // gives (8, 4, 6).
    const ON_3dVector none(0, 0, 0), down(0, 0, -1);
    struct Case {
        const char* what;
        ON_Light light;
        std::array<float, 16> expected;
    } cases[] = {
        {"point: translation only, scaled", lightOf(ON::world_point_light, none, none, down),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 2, 6, 1}},
        {"spot shining down: no rotation", lightOf(ON::world_spot_light, none, none, down),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 2, 6, 1}},
        {"spot shining along +x: -z turned onto +x", lightOf(ON::world_spot_light, none, none, ON_3dVector(5, 0, 0)),
         {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 4, 2, 6, 1}},
        {"linear with width: the designed frame", lightOf(ON::world_linear_light, ON_3dVector(0, 4, 0), ON_3dVector(2, 0, 0), down),
         {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 8, 4, 6, 1}},
        {"linear, width along the length: completed", lightOf(ON::world_linear_light, ON_3dVector(0, 4, 0), ON_3dVector(0, 1, 0), down),
         {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 9, 2, 6, 1}},
        {"rectangular: z against the direction", lightOf(ON::world_rectangular_light, ON_3dVector(0, 4, 0), ON_3dVector(2, 0, 0), down),
         {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 8, 4, 6, 1}},
    };
    for (const auto& c : cases) {
        float out[16] = {};
        ASSERT_TRUE(lightTransform(2.0f, c.light, out)) << c.what;
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6) << c.what << ", element " << i;
    }
    for (const auto style : {ON::world_directional_light, ON::ambient_light}) {
        // The 7 marks the array, so the check below shows that a refused light leaves it
        // untouched.
        float out[16] = {7};
        EXPECT_FALSE(lightTransform(1.0f, lightOf(style, none, none, down), out));
        EXPECT_EQ(out[0], 7.0f) << "nothing written";
        // Directional and ambient lights also get no type code, which is why they are never sent.
        EXPECT_FALSE(lightTypeCode(lightOf(style, none, none, down)));
    }
}

} // namespace
