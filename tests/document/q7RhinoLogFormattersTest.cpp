// The log's forms of Rhino objects, object attributes and table event codes.
#include <gmock/gmock.h>

#include <fmt/format.h>

#include "DocumentFixture.h"
#include "q7RhinoLogFormatters.h"

using ::testing::MatchesRegex;

TEST_F(DocumentTest, ObjectsPrintTheirAddressIdMeshabilityTypeAndMembership)
{
    // Builds a plain mesh, a curve, a block definition D holding one member mesh, and an instance
    // reference to D, so each case hits a different type or membership.
    build.mesh(L"box").curve(L"wire").definition(L"D").mesh(L"member").endDefinition().instance(L"ref", L"D");
    built();
    struct Case {
        const wchar_t* object;
        const char* rest;
    };
    // Each tail holds what differs per object. Curves are not meshable, the instance reference is,
    // and only the member inside the definition reports InstanceDefinitionGeometry as true.
    const Case cases[] = {{L"box", ",Meshable:true,Type:mesh_object,InstanceDefinitionGeometry:false"},
                          {L"wire", ",Meshable:false,Type:curve_object,InstanceDefinitionGeometry:false"},
                          {L"member", ",Meshable:true,Type:mesh_object,InstanceDefinitionGeometry:true"},
                          {L"ref", ",Meshable:true,Type:instance_reference,InstanceDefinitionGeometry:false"}};
    for (const Case& c : cases) {
        const CRhinoObject& object = build.object(c.object);
        // The full form is the object's address after "Ptr:", its id after "Id:", and then the
        // case's tail.
        EXPECT_EQ(fmt::format("{}", object),
                  fmt::format("Ptr:{},Id:{}{}", fmt::ptr(&object), object.Id(), c.rest));
    }
    // A derived class prints as its base.
    const auto& mesh = static_cast<const CRhinoMeshObject&>(build.object(L"box"));
    EXPECT_EQ(fmt::format("{}", mesh), fmt::format("{}", static_cast<const CRhinoObject&>(mesh)));
    // The address prints as lowercase hex after 0x, and the id as 36 uppercase hex digits and
    // dashes.
    EXPECT_THAT(fmt::format("{}", mesh), MatchesRegex("Ptr:0x[0-9a-f]+,Id:[0-9A-F-]{36},.*"));
}

TEST(Q7RhinoLogFormatters, AttributesPrintTheirIdAddressVisibilitySourcesIndicesAndGroups)
{
    ON_3dmObjectAttributes a;
    a.m_uuid = ON_UuidFromString("9c9b275d-0148-42c7-add2-00a794ff6f2f");
    a.m_layer_index = 2;
    a.m_material_index = 5;
    a.SetMaterialSource(ON::material_from_parent);
    a.SetMode(ON::locked_object);
    a.SetVisible(false);
    const std::string address = fmt::format("{}", fmt::ptr(&a));
    // The id prints in upper case although it was parsed from lower case. With no groups the form
    // ends with TopGroup:-1 and empty parentheses.
    EXPECT_EQ(fmt::format("{}", a), "Id:9C9B275D-0148-42C7-ADD2-00A794FF6F2F,Ptr:" + address +
                                        ",Visibile:false,MaterialSource:material_from_parent,Mode:locked_object,"
                                        "LayerIndex:2,MaterialIndex:5,TopGroup:-1,Group:()");
    a.AddToGroup(3);
    a.AddToGroup(1);
    // The derived attributes print like their base. Groups are listed in the order added, (3, 1),
    // and the top group is the last one added, 1.
    const CRhinoObjectAttributes derived(a);
    EXPECT_THAT(fmt::format("{}", derived), ::testing::EndsWith(",TopGroup:1,Group:(3, 1)"));
}

TEST(Q7RhinoLogFormatters, TableEventCodesPrintByNameOrNumber)
{
    EXPECT_EQ(fmt::format("{}", CRhinoEventWatcher::layer_current), "layer_current");
    // "{:d}" prints the number, and "{:s}" the name. A value with no name, such as 7 for a layer
    // event or 5 for a group event, prints as its number. An unsupported spec such as "{:x}"
    // throws fmt::format_error.
    EXPECT_EQ(fmt::format("{:d}", CRhinoEventWatcher::layer_current), "5");
    EXPECT_EQ(fmt::format("{}", static_cast<CRhinoEventWatcher::layer_event>(7)), "7");
    EXPECT_EQ(fmt::format("{:s}", CRhinoEventWatcher::idef_modified), "idef_modified");
    EXPECT_EQ(fmt::format("{}", CRhinoEventWatcher::material_current), "material_current");
    EXPECT_EQ(fmt::format("{}", CRhinoEventWatcher::texture_mapping_sorted), "texture_mapping_sorted");
    EXPECT_EQ(fmt::format("{}", CRhinoEventWatcher::group_undeleted), "group_undeleted");
    EXPECT_EQ(fmt::format("{}", static_cast<CRhinoEventWatcher::group_event>(5)), "5");
    EXPECT_THROW((void)fmt::format(fmt::runtime("{:x}"), CRhinoEventWatcher::layer_added), fmt::format_error);
}
