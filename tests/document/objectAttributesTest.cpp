// Object attributes as records: copies own their data, the render-mesh modifiers write comparable
// bytes, mapping references find their channels.
#include <gmock/gmock.h>

#include "rhinoSdk.h"

namespace {

// Writes the user data through a write-mode archive into a fresh buffer, so two records can be
// compared byte for byte with ON_Buffer::Compare. A null pointer gives an empty buffer, and a
// Write that returns false shows up as a test failure, not as an exception.
ON_Buffer archived(const ON_UserData* data)
{
    ON_Buffer buffer;
    ON_BinaryArchiveBuffer archive(ON::archive_mode::write, &buffer);
    if (data) {
        EXPECT_TRUE(data->Write(archive));
    }
    return buffer;
}

} // namespace

TEST(ObjectAttributes, ACopyOwnsItsUserData)
{
    ON_3dmObjectAttributes a;
    auto softening = std::make_unique<ON_EdgeSofteningUserData>();
    softening->SetSetting(L"softening", 0.5);
    a.AttachUserData(std::move(softening));
    // The copy must hold its own user data. The test checks that the two pointers differ and the
    // bytes match. It then checks that raising a's setting from 0.5 to 0.6 makes the bytes differ,
    // which could not happen if both sides shared one record.
    const ON_3dmObjectAttributes b = a;
    ON_UserData* ours = a.GetUserData(ON_EdgeSofteningUserData::Uuid());
    ON_UserData* theirs = b.GetUserData(ON_EdgeSofteningUserData::Uuid());
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(ours, theirs);
    EXPECT_EQ(ON_Buffer::Compare(archived(ours), archived(theirs)), 0);
    ON_EdgeSofteningUserData::Cast(ours)->SetSetting(L"softening", 0.6);
    EXPECT_NE(ON_Buffer::Compare(archived(ours), archived(theirs)), 0);
    // Data of one class is found only by its own class id and cast.
    EXPECT_EQ(ON_ThickeningUserData::Cast(ours), nullptr);
    EXPECT_EQ(a.GetUserData(ON_DisplacementUserData::Uuid()), nullptr);
    // An absent side writes nothing.
    EXPECT_EQ(archived(nullptr).Size(), 0u);
}

TEST(ObjectAttributes, BuffersCompareBySizeThenBytesAndReadArchivesWriteNothing)
{
    ON_Buffer a, b, c;
    a.Write(3, "abc");
    b.Write(3, "abd");
    c.Write(2, "ab");
    // "abc" against "abd" is decided by the third byte. "abc" against "ab" is greater because the
    // size is compared first.
    EXPECT_LT(ON_Buffer::Compare(a, b), 0);
    EXPECT_GT(ON_Buffer::Compare(b, a), 0);
    EXPECT_GT(ON_Buffer::Compare(a, c), 0);
    EXPECT_EQ(ON_Buffer::Compare(ON_Buffer(), ON_Buffer()), 0);
    ON_Buffer untouched;
    // A read-mode archive refuses to write: WriteInt returns false and the buffer stays at size 0.
    // The same buffer then takes writes through a write-mode archive.
    ON_BinaryArchiveBuffer reading(ON::archive_mode::read, &untouched);
    EXPECT_FALSE(reading.WriteInt(7));
    EXPECT_EQ(untouched.Size(), 0u);
    ON_BinaryArchiveBuffer writing(ON::archive_mode::write, &untouched);
    EXPECT_TRUE(writing.WriteDouble(1.5) && writing.WriteString(L"ж") && writing.WriteUuid(ON_nil_uuid));
    // The expected size adds 8 bytes for the double, 4 + 2 for the one-character string and 16 for
    // the uuid.
    EXPECT_EQ(untouched.Size(), 8u + 4u + 2u + 16u);
}

TEST(ObjectAttributes, MappingReferencesFindChannelsAndDropEmptyReferences)
{
    const ON_UUID renderer = ON_UuidFromString("11111111-2222-3333-4444-555555555555");
    const ON_UUID mapping = ON_UuidFromString("66666666-7777-8888-9999-aaaaaaaaaaaa");
    ON_ObjectRenderingAttributes r;
    EXPECT_EQ(r.MappingRef(renderer), nullptr);
    r.AddMappingChannel(renderer, 1, mapping);
    r.AddMappingChannel(renderer, 2, mapping, ON_Xform::TranslationTransformation(1, 0, 0));
    // Adding channel 1 again replaces it instead of adding a third channel. The count stays 2, and
    // channel 1's mapping id becomes nil.
    r.AddMappingChannel(renderer, 1, ON_nil_uuid);
    ASSERT_NE(r.MappingRef(renderer), nullptr);
    EXPECT_EQ(r.MappingRef(renderer)->m_mapping_channels.Count(), 2);
    EXPECT_EQ(r.MappingChannel(renderer, 1)->m_mapping_id, ON_nil_uuid);
    EXPECT_EQ(r.MappingChannel(renderer, 2)->m_object_xform, ON_Xform::TranslationTransformation(1, 0, 0));
    EXPECT_EQ(r.MappingChannel(renderer, 3), nullptr);
    EXPECT_TRUE(r.DeleteMappingChannel(renderer, 1));
    EXPECT_TRUE(r.DeleteMappingChannel(renderer, 2));
    // Once the last channel is deleted, the renderer's reference goes too. A second delete then
    // finds nothing and returns false.
    EXPECT_EQ(r.MappingRef(renderer), nullptr);
    EXPECT_FALSE(r.DeleteMappingChannel(renderer, 2));
}

TEST(ObjectAttributes, TheTopGroupIsTheLastOneAdded)
{
    ON_3dmObjectAttributes a;
    EXPECT_EQ(a.TopGroup(), -1);
    a.AddToGroup(4);
    a.AddToGroup(2);
    // Adding 4 again does not move it to the top. The top stays 2, the last distinct group added,
    // and removing 2 brings 4 back as the top with one group left in the list.
    a.AddToGroup(4);
    EXPECT_EQ(a.TopGroup(), 2);
    a.RemoveFromGroup(2);
    EXPECT_EQ(a.TopGroup(), 4);
    ON_SimpleArray<int> groups;
    EXPECT_EQ(a.GetGroupList(groups), 1);
}
