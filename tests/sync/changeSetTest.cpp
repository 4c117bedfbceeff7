// The change set: one entry per id, flags as the marks come, keys in the order of their bytes.
#include <gtest/gtest.h>

#include <vector>

#include "WatchedDocument.h"
#include "rhinoSdkCurveObject.h"

namespace {

// A definition with only its id set, which is all the change set keys it by.
ON_InstanceDefinition definitionWithId(const char* id)
{
    ON_InstanceDefinition definition;
    definition.SetId(ON_UuidFromString(id));
    return definition;
}

TEST(ChangeSet, AnObjectMarkedAgainKeepsOneEntryAndTheTypeItWasFirstMarkedWith)
{
    WatchedDocument w;
    w.build.mesh(L"box");
    w.recording();
    const CRhinoObject& box = w.build.object(L"box");
    // The first mark records the box as a mesh.
    w.changes.markObject(box);
    // A replacement with other geometry keeps the id.
    ON_SimpleArray<ON_3dPoint> points;
    points.Append(ON_3dPoint(0, 0, 0));
    points.Append(ON_3dPoint(1, 0, 0));
    // The replacement has curve geometry but keeps the box's id, so the second mark hits the same
    // entry.
    const CRhinoObject& curve = w.edit.replaceObject(box, std::make_unique<CRhinoCurveObject>(points));
    w.changes.markObject(curve);

    ASSERT_EQ(w.changes.objects().size(), 1u);
    const ChangeEntry& entry = w.changes.objects().begin()->second;
    EXPECT_EQ(entry.id, box.Id());
    EXPECT_EQ(entry.objectType, static_cast<int32_t>(ON::mesh_object));
    // An object mark sets every bit of its flags.
    EXPECT_EQ(entry.flags, 0xFFFFFFFFu);
    EXPECT_TRUE(w.changes.hasObjectChanges());
    EXPECT_FALSE(w.changes.hasMaterialChanges());
}

TEST(ChangeSet, DefinitionFlagsAccumulateAndADefinitionAloneIsAnObjectChange)
{
    ChangeSet changes;
    const auto deletedAgain = definitionWithId("6f1c1d2a-0000-4000-8000-000000000001");
    const auto addedModified = definitionWithId("6f1c1d2a-0000-4000-8000-000000000002");
    changes.markDefinition(deletedAgain, ChangeSet::kDefinitionDeleted);
    // Marks on a definition combine with earlier ones instead of replacing them.
    changes.markDefinition(deletedAgain, ChangeSet::kDefinitionAdded);
    changes.markDefinition(addedModified, ChangeSet::kDefinitionAdded);
    changes.markDefinition(addedModified, ChangeSet::kDefinitionModified);
    // A repeated mark changes nothing: the flags below match the result of one mark of each kind.
    changes.markDefinition(addedModified, ChangeSet::kDefinitionModified);

    EXPECT_EQ(changes.instanceDefinitions().at(deletedAgain.Id()).flags, 0x03u);
    EXPECT_EQ(changes.instanceDefinitions().at(addedModified.Id()).flags, 0x21u);
    // A definition entry carries object type 0.
    EXPECT_EQ(changes.instanceDefinitions().at(addedModified.Id()).objectType, 0);
    EXPECT_TRUE(changes.objects().empty());
    // A definition entry alone is enough for object changes to be reported.
    EXPECT_TRUE(changes.hasObjectChanges());

    changes.addMaterial(deletedAgain.Id());
    // clear empties both the materials and the definitions.
    changes.clear();
    EXPECT_FALSE(changes.hasObjectChanges());
    EXPECT_FALSE(changes.hasMaterialChanges());
}

TEST(ChangeSet, KeysFollowTheOrderOfTheirBytesInMemory)
{
    // As numbers the first field orders 1 < 0x100 < 0x01000000; as bytes in memory (little
    // endian) it is the other way round.
    const char* ids[] = {"00000001-0000-0000-0000-000000000000", "00000100-0000-0000-0000-000000000000",
                         "01000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-0000000000ff"};
    ChangeSet changes;
    for (const char* id : ids) {
        changes.addMaterial(ON_UuidFromString(id));
        // Adding the same material twice keeps one entry, so the set below has four ids.
        changes.addMaterial(ON_UuidFromString(id));
        changes.markDefinition(definitionWithId(id), ChangeSet::kDefinitionModified);
    }
    // In memory the first four bytes are 00 00 00 00 for ids[3], 00 00 00 01 for ids[2], 00 01 00
    // 00 for ids[1] and 01 00 00 00 for ids[0], so byte order sorts them 3, 2, 1, 0.
    const std::vector<ON_UUID> expected{ON_UuidFromString(ids[3]), ON_UuidFromString(ids[2]),
                                        ON_UuidFromString(ids[1]), ON_UuidFromString(ids[0])};
    EXPECT_EQ(std::vector<ON_UUID>(changes.materials().begin(), changes.materials().end()), expected);
    std::vector<ON_UUID> definitionOrder;
    for (const auto& [id, entry] : changes.instanceDefinitions())
        definitionOrder.push_back(id);
    EXPECT_EQ(definitionOrder, expected);
}

} // namespace
