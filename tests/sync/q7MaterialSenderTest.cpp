/*
 * Checks the exact sequence of journalled calls that sending a material record produces. The first
 * 19 calls are always the material's own defaults, and each texture then adds calls whose keys
 * depend on its slot. SetUp turns the journal on before it creates the session, so every call the
 * session makes is captured, and `textureCalls` drops those 19 material calls. The tests cover the
 * defaults, every slot both enabled and disabled, two textures in one slot, an invalid type that
 * throws partway through, and how `TextureType` formats as text.
 */
#include "sync/q7MaterialSender.h"

#include <gtest/gtest.h>

#include "MaterialJournal.h"

using nlohmann::json;

namespace {

class MaterialSender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal must be on before `CreateSession`, or the calls made for this session would
        // not be recorded.
        q7plugin::testing::setJournalEnabled(true);
        session = CreateSession();
    }
    void TearDown() override { DestroySession(session); }

    // The calls made for the textures: everything after the 19 calls of the material itself.
    json textureCalls(const std::string& key)
    {
        json calls = q7test::materialCalls(session, key);
        // `std::min` keeps the start iterator inside the array: if fewer than 19 calls were
        // journalled, the result is empty rather than starting past `end()`.
        return json(calls.begin() + std::min<size_t>(19, calls.size()), calls.end());
    }

    SessionHandle session = nullptr;
};

TEST_F(MaterialSender, NewRecordSendsTheDefaultsInTheFixedOrder)
{
    // This is a record straight from `makeMaterialRecord` with no textures, so only the 19
    // material calls are journalled.
    sendMaterial(session, *makeMaterialRecord());
    const json expected = {
        {"reset"},
        {"add"},
        {"type", 0},
        {"string", "name", ""},
        {"string", "Diffuse (Color)", "FFFFFF"},
        {"float", "Roughness Map (opacity)", 0.4f},
        {"float", "Specular", 0.3f},
        {"float", "Metallic", 0.0f},
        {"float", "Normal Map (opacity)", 0.1f},
        {"float", "AOIntensity", 0.0f},
        {"float", "Opacity ", 1.0f},
        {"float", "Refraction", 1.52f},
        {"int", "EmissiveSwitcher", 0},
        {"int", "Global_UV", 1},
        {"float", "Light", 0.0f},
        {"string", "Emissive Color", "000000"},
        {"int", "UV_Repair", 0},
        {"int", "MaintainUV", 1},
        {"string", "KeyForFurniture", ""},
    };
    // The record's key is never set, so the calls are looked up under the default key "Default
    // material". The same key is used by the later tests.
    EXPECT_EQ(q7test::materialCalls(session, "Default material"), expected);
}

TEST_F(MaterialSender, EachSlotSendsItsOwnKeys)
{
    // What follows the path property of an enabled texture with tiling (2, 3), moves (0.25, -0.5),
    // angle 30, inverted and the colour adjustments 1..4 (which only the diffuse slot sends).
    auto localUv = [](const std::string& s) {
        return json{{"int", "UV_Repair_" + s, 0},     {"float", "Utiling_" + s, 2.0f},
                    {"float", "Vtiling_" + s, 3.0f},  {"float", "Xmove_" + s, 0.25f},
                    {"float", "Ymove_" + s, -0.5f},   {"float", "UVAngle_" + s, 30.0f}};
    };
    auto suffixed = [&](const std::string& pathKey, const std::string& s) {
        json calls = {{"string", pathKey, "/t/a.png"}, {"int", "IsInverted_" + s, 1}, {"int", "Local_UV_" + s, 1}};
        for (auto& c : localUv(s))
            calls.push_back(c);
        return calls;
    };
    json diffuse = {{"string", "Diffuse Map", "/t/a.png"}, {"int", "IsInverted_D", 1}, {"int", "Contrast_Tex", 1},
                    {"int", "HueShift_Tex", 2},           {"int", "Saturation_Tex", 3}, {"int", "Brightness_Tex", 4},
                    {"int", "Local_UV_D", 1}};
    for (auto& c : localUv("D"))
        diffuse.push_back(c);

    const struct {
        TextureType type;
        json enabled;
        std::string pathKey;
    } cases[] = {
        {TextureType::DiffuseTexture, diffuse, "Diffuse Map"},
        {TextureType::SpecularTexture, suffixed("SpecularMap", "S"), "SpecularMap"},
        {TextureType::RoughnessTexture, suffixed("Roughness Map", "R"), "Roughness Map"},
        {TextureType::MetallicTexture, suffixed("MetallicMap", "M"), "MetallicMap"},
        {TextureType::NormalTexture, suffixed("Normal Map One", "N"), "Normal Map One"},
        {TextureType::AOTexture, suffixed("AOMap", "A"), "AOMap"},
        {TextureType::EmissiveTexture, suffixed("EmissiveMask", "EM"), "EmissiveMask"},
        {TextureType::VideoTexture, {{"string", "VideoTexture", "/t/a.png"}}, "VideoTexture"},
        {TextureType::HeightTexture, {{"string", "Height Map", "/t/a.png"}}, "Height Map"},
        {TextureType::OpacityTexture, suffixed("OpacityMap", "T"), "OpacityMap"},
    };
    // Each send gets its own key ("slot1", "slot2", …), so `textureCalls` reads only that send's
    // calls. The pre-increment makes the first key "slot1".
    int n = 0;
    for (const auto& c : cases) {
        for (bool enabled : {true, false}) {
            auto material = makeMaterialRecord();
            material->key = L"slot" + std::to_wstring(++n);
            auto texture = makeTextureRecord(c.type);
            texture->path = L"/t/a.png";
            texture->enabled = enabled;
            // Even with `localUv` false, the expected calls for an enabled texture contain
            // `Local_UV_<s>` = 1.
            texture->localUv = false;  // sent as 1 all the same
            texture->uTiling = 2, texture->vTiling = 3, texture->moveX = 0.25f, texture->moveY = -0.5f;
            texture->angle = 30, texture->inverted = true;
            texture->contrast = 1, texture->hueShift = 2, texture->saturation = 3, texture->brightness = 4;
            material->textures.push_back(std::move(texture));
            sendMaterial(session, *material);

            // A disabled texture sends only its path key, with an empty string, whatever the other
            // fields hold.
            const json expected = enabled ? c.enabled : json{{"string", c.pathKey, ""}};
            EXPECT_EQ(textureCalls("slot" + std::to_string(n)), expected) << fmt::format("{} enabled {}", c.type, enabled);
            // Sending must not write the forced `Local_UV` value back into the caller's texture.
            EXPECT_FALSE(material->textures[0]->localUv) << "the held record is left as it was";
        }
    }
}

TEST_F(MaterialSender, TwoTexturesOfOneSlotAreBothSentInListOrder)
{
    auto material = makeMaterialRecord();
    for (const wchar_t* path : {L"/t/first.png", L"/t/second.png"}) {
        auto texture = makeTextureRecord(TextureType::OpacityTexture);
        texture->path = path;
        texture->enabled = true;
        material->textures.push_back(std::move(texture));
    }
    sendMaterial(session, *material);
    const json calls = textureCalls("Default material");
    // 18 = 2 × 9: each enabled opacity texture sends its path, `IsInverted_T`, `Local_UV_T` and
    // six local-UV calls. So the second texture's path call lands at index 9.
    ASSERT_EQ(calls.size(), 18u);
    EXPECT_EQ(calls[0], json({"string", "OpacityMap", "/t/first.png"}));
    EXPECT_EQ(calls[9], json({"string", "OpacityMap", "/t/second.png"}));
}

TEST_F(MaterialSender, InvalidTypeStopsAtThatTexture)
{
    auto material = makeMaterialRecord();
    // Type 7 is expected to send as `VideoTexture`, 12 is rejected, and 8 is never reached because
    // the send stops at 12.
    for (int type : {7, 12, 8}) {
        auto texture = makeTextureRecord(static_cast<TextureType>(type));
        texture->enabled = true;
        texture->path = L"/t/v.mp4";
        material->textures.push_back(std::move(texture));
    }
    try {
        sendMaterial(session, *material);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The error text carries the offending number, formatted as a plain integer.
        EXPECT_STREQ(e.what(), "Invalid TextureType 12");
    }
    // The material and the texture before the bad one were sent; nothing after it.
    EXPECT_EQ(textureCalls("Default material"), json({{"string", "VideoTexture", "/t/v.mp4"}}));
}

TEST(TextureTypeText, NameOrNumber)
{
    // The default and `{:s}` specs give the enumerator's name, and `{:d}` gives its number
    // (`OpacityTexture` is 9). A value with no enumerator falls back to the number. Any other spec
    // throws `fmt::format_error`, and `fmt::runtime` lets that be checked at run time rather than
    // at compile time.
    EXPECT_EQ(fmt::format("{}", TextureType::AOTexture), "AOTexture");
    EXPECT_EQ(fmt::format("{:s}", TextureType::OpacityTexture), "OpacityTexture");
    EXPECT_EQ(fmt::format("{:d}", TextureType::OpacityTexture), "9");
    EXPECT_EQ(fmt::format("{}", static_cast<TextureType>(-3)), "-3");
    EXPECT_THROW((void)fmt::format(fmt::runtime("{:x}"), TextureType::AOTexture), fmt::format_error);
}

} // namespace
