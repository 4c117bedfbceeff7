// The material half of the render builder: export once, forced re-export, keys, statistics and
// two threads exporting one material.
#include "sync/q7RhRenderBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "LogCapture.h"
#include "MaterialJournal.h"
#include "RhRdkBasicMaterial.h"
#include "rhinoSdkDoc.h"

using namespace std::chrono_literals;

namespace {

// Builds a basic material with the given name and an id parsed from text. The first four
// characters of the id end up in its key.
std::shared_ptr<CRhRdkBasicMaterial> basic(const wchar_t* name, const char* id)
{
    auto material = std::make_shared<CRhRdkBasicMaterial>();
    material->SetInstanceName(name);
    material->SetInstanceId(ON_UuidFromString(id));
    return material;
}

size_t resets(SessionHandle session, const std::string& key)
{
    // Counts the journal calls for one material key whose first element is "reset". Every send of
    // a material begins with one, so the result is the number of sends.
    size_t n = 0;
    for (const auto& call : q7test::materialCalls(session, key))
        n += call[0] == "reset";
    return n;
}

class RenderBuilderMaterials : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The journal is switched on before the session is made, so every call is recorded.
        q7plugin::testing::setJournalEnabled(true);
        session = CreateSession();
        builder = std::make_unique<RhinoRenderBuilder>(&doc, session);
    }
    void TearDown() override
    {
        // The builder is destroyed before the session it was created with.
        builder.reset();
        DestroySession(session);
    }

    CRhinoDoc doc;
    SessionHandle session = nullptr;
    std::unique_ptr<RhinoRenderBuilder> builder;
};

TEST_F(RenderBuilderMaterials, SentOnceUnlessForced)
{
    auto brick = basic(L"Brick", "4f2a0000-0000-0000-0000-000000000001");
    // A null material maps to the no-material key "_0000".
    EXPECT_EQ(builder->getRdkMtlId(nullptr), L"_0000");

    builder->exportMaterial(*brick, false);
    // A second unforced export of the same material sends nothing.
    builder->exportMaterial(*brick, false);
    EXPECT_EQ(resets(session, "Brick_4f2a"), 1u);
    EXPECT_EQ(builder->getRdkMtlId(brick.get()), L"Brick_4f2a");
    // "Brick_4f2a" has ten characters, so index 10 must hold the terminating null that a wide
    // C-string reader needs.
    EXPECT_EQ(builder->getRdkMtlId(brick.get()).data()[10], L'\0') << "handed to Q7Plugin as it is";

    // A changed material is sent again and its new record replaces the old one.
    brick->SetInstanceName(L"Red brick");
    // A forced export after the rename sends under the new key "Red brick_4f2a".
    builder->exportMaterial(*brick, true);
    EXPECT_EQ(resets(session, "Red brick_4f2a"), 1u);
    EXPECT_EQ(builder->getRdkMtlId(brick.get()), L"Red brick_4f2a");
    int records = 0;
    builder->forEachMaterialRecord([&](const MaterialRecord& r) {
        ++records;
        EXPECT_EQ(r.name, L"Red brick");
    });
    EXPECT_EQ(records, 1);
}

TEST_F(RenderBuilderMaterials, UnsentMaterialGetsTheNoMaterialKey)
{
    q7test::LogCapture log;
    auto stone = basic(L"Stone/Grey", "00000000-0000-0000-0000-000000000002");
    // A material that was never exported gets the no-material key back. A warning names it with
    // its slashes kept, and nothing is sent.
    EXPECT_EQ(builder->getRdkMtlId(stone.get()), L"_0000");
    EXPECT_EQ(log.linesWith("[warning] Missing Material: Stone/Grey").size(), 1u);
    EXPECT_EQ(q7test::materialCallCount(session), 0u);
}

TEST_F(RenderBuilderMaterials, SharedKeyIsReported)
{
    q7test::LogCapture log;
    // The two ids differ but begin alike, so both materials get the key Brick_4f2a.
    auto first = basic(L"Brick", "4f2a0000-0000-0000-0000-000000000001");
    auto second = basic(L"Brick", "4f2affff-0000-0000-0000-000000000003");
    builder->exportMaterial(*first, false);
    // A forced re-export of the same material reuses its own key without a warning.
    builder->exportMaterial(*first, true);
    EXPECT_TRUE(log.linesWith("already used").empty()) << "the same material again";
    builder->exportMaterial(*second, false);
    EXPECT_EQ(log.linesWith("[warning] Material key Brick_4f2a of Brick was already used").size(), 1u);
    // Three sends go out under the key: the first, the forced one and the second material's.
    EXPECT_EQ(resets(session, "Brick_4f2a"), 3u);
}

TEST_F(RenderBuilderMaterials, TexturePlacementsAreCounted)
{
    std::vector<Q7::Stats::TextureMapping> reported;
    // The callback receives one texture-placement statistic for each feature reported.
    builder->statsCallback = [&](Q7::Stats::TextureMapping kind) { reported.push_back(kind); };
    auto tiles = basic(L"Tiles", "00000000-0000-0000-0000-000000000004");
    auto texture = std::make_shared<CRhRdkTexture>();
    texture->SetFilename(L"/t/tiles.png");
    // A move plus a quarter turn about the image centre reports Offset and Rotation for the
    // diffuse texture. The bump texture keeps the identity placement and reports nothing.
    texture->SetLocalMappingTransform(ON_Xform::TranslationTransformation(0.5, 0, 0) *
                                      ON_Xform::RotationTransformation(ON_PI / 2, ON_3dVector(0, 0, 1),
                                                                       ON_3dPoint(0.5, -0.5, 0)));
    tiles->SetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse, texture);
    auto plain = std::make_shared<CRhRdkTexture>();
    plain->SetFilename(L"/t/plain.png");
    tiles->SetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Bump, plain);

    builder->exportMaterial(*tiles, false);
    using K = Q7::Stats::TextureMapping;
    EXPECT_EQ(reported, (std::vector<K>{K::Offset, K::Rotation}));
}

// A material whose conversion waits until a second thread converts it too.
class RendezvousMaterial : public CRhRdkBasicMaterial {
public:
    // The override is const, hence the mutable members. It counts the threads inside, wakes the
    // other one and waits up to 10 seconds for both; met records whether they really overlapped.
    void ToOnMaterial(ON_Material& material, int generation, int size, const CRhinoObject* object) const override
    {
        {
            std::unique_lock lock(mutex);
            ++inside;
            cv.notify_all();
            met = cv.wait_for(lock, 10s, [&] { return inside >= 2; });
        }
        // Conversion carries on after the rendezvous, whether it met or timed out, so a lone
        // thread is held up at most 10 seconds.
        CRhRdkBasicMaterial::ToOnMaterial(material, generation, size, object);
    }
    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    mutable int inside = 0;
    mutable bool met = false;
};

TEST_F(RenderBuilderMaterials, TwoThreadsExportingOneNewMaterialBothSendIt)
{
    RendezvousMaterial glass;
    glass.SetInstanceName(L"Glass");
    glass.SetInstanceId(ON_UuidFromString("9c000000-0000-0000-0000-000000000005"));

    // Two threads export the same unsent material at once, and the rendezvous keeps them inside
    // conversion together.
    auto a = std::async(std::launch::async, [&] { builder->exportMaterial(glass, false); });
    auto b = std::async(std::launch::async, [&] { builder->exportMaterial(glass, false); });
    ASSERT_EQ(a.wait_for(20s), std::future_status::ready);
    ASSERT_EQ(b.wait_for(20s), std::future_status::ready);
    a.get();
    b.get();
    EXPECT_TRUE(glass.met) << "both threads were converting at once";

    // Both threads send the material, yet the builder keeps only one record.
    EXPECT_EQ(resets(session, "Glass_9c00"), 2u);
    int records = 0;
    builder->forEachMaterialRecord([&](const MaterialRecord&) { ++records; });
    EXPECT_EQ(records, 1);
    // Sent one after the other: the second send began after the first had ended.
    const auto calls = q7test::materialCalls(session, "Glass_9c00");
    // 38 calls make two sends of 19 each. The second reset at index 19 shows that the sends did
    // not interleave.
    ASSERT_EQ(calls.size(), 38u);
    EXPECT_EQ(calls[19], nlohmann::json({"reset"}));

    // Once stored, nobody sends it again.
    builder->exportMaterial(glass, false);
    // An unforced export of a stored material sends nothing more.
    EXPECT_EQ(resets(session, "Glass_9c00"), 2u);
}

} // namespace
