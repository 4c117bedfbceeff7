/*
 * Pins down the fmt formatters the log uses for ON_ and CRhinoCommand values. UUIDs print in upper
 * case, and wide strings print as UTF-8 with width and precision applied. Arrays, points and
 * vectors print in parentheses, with the format spec applied to each member. Named enumerators
 * print by name and other values print as numbers. The tests also cover the shared object-type
 * name table and the elapsed seconds a Q7Stopwatch prints.
 */
#include <gtest/gtest.h>

#include <thread>

#include "logging/objectTypeFlagNames.h"
#include "logging/q7LogFormatters.h"

namespace {

TEST(LogFormatters, ValuesPrintAsTheLogShowsThem)
{
    const ON_UUID id = ON_UuidFromString("9c9b275d-0148-42c7-add2-00a794ff6f2f");
    EXPECT_EQ(fmt::format("{}", id), "9C9B275D-0148-42C7-ADD2-00A794FF6F2F");

    EXPECT_EQ(fmt::format("[{}]", ON_wString(L"\u5BFC\u51FA")), "[\xE5\xAF\xBC\xE5\x87\xBA]");
    EXPECT_EQ(fmt::format("[{:>5}]", ON_wString(L"ab")), "[   ab]");
    // Precision on a string cuts the text to two characters, so abcd becomes ab.
    EXPECT_EQ(fmt::format("[{:.2}]", ON_wString(L"abcd")), "[ab]");

    ON_SimpleArray<int> groups;
    EXPECT_EQ(fmt::format("Group:{}", groups), "Group:()");
    groups.Append(3);
    groups.Append(12);
    EXPECT_EQ(fmt::format("{}", groups), "(3, 12)");
    // The spec reaches each element, so 3 and 12 are each padded to three digits.
    EXPECT_EQ(fmt::format("{:03}", groups), "(003, 012)");

    EXPECT_EQ(fmt::format("{}", ON_3dPoint(0.1, -2, 1e20)), "(0.1, -2, 1e+20)");
    // The .2f spec applies to every coordinate, so 0.125 comes out with two decimals as 0.12 and 1
    // as 1.00.
    EXPECT_EQ(fmt::format("{:.2f}", ON_3dVector(1, 0.125, -3)), "(1.00, 0.12, -3.00)");
}

TEST(LogFormatters, EnumerationsPrintByNameOrNumber)
{
    EXPECT_EQ(fmt::format("{}", ON::instance_reference), "instance_reference");
    // A value with no name in the table prints as its decimal number, so 0x1001 prints as 4097.
    EXPECT_EQ(fmt::format("{}", static_cast<ON::object_type>(0x1001)), "4097");
    EXPECT_EQ(fmt::format("{}", ON::any_object), "any_object");
    EXPECT_EQ(fmt::format("{:d}", ON::mesh_object), "32");
    EXPECT_EQ(fmt::format("{}", ON::render_mesh), "render_mesh");
    EXPECT_EQ(fmt::format("{:s}", ON::idef_object), "idef_object");
    EXPECT_EQ(fmt::format("{}", ON::material_from_parent), "material_from_parent");
    EXPECT_EQ(fmt::format("{}", static_cast<ON::object_material_source>(2)), "2");
    EXPECT_EQ(fmt::format("{}", CRhinoCommand::cancel_modeless_dialog), "cancel_modeless_dialog");
    EXPECT_EQ(fmt::format("{}", static_cast<CRhinoCommand::result>(7)), "7");
    // A hex spec is not turned into a number for an enumeration; fmt raises format_error instead.
    EXPECT_THROW((void)fmt::format(fmt::runtime("{:x}"), ON::render_mesh), fmt::format_error);
}

TEST(LogFormatters, ObjectTypeTableHasEveryFlagOnce)
{
    const auto& names = objectTypeFlagNames();
    // 34 names, one per object_type flag, where 0 has its own name.
    EXPECT_EQ(names.size(), 34u);
    EXPECT_EQ(names.at(0x7000000), "meshcomponent_reference");
    EXPECT_EQ(names.at(0), "unknown_object_type");

    // First use from several threads at once builds the table once.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { EXPECT_STREQ(objectTypeName(ON::extrusion_object), "extrusion_object"); });
    for (auto& t : threads)
        t.join();
}

TEST(LogFormatters, StopwatchPrintsElapsedSeconds)
{
    Q7Stopwatch watch;
    // Moving the start back by 1.5 s makes the printed value at least 1.5; the 60 s upper bound
    // only leaves room for a slow run.
    watch.startNs -= 1500000000;
    // stod must be able to parse the output, so the formatter prints a bare number of seconds.
    const double seconds = std::stod(fmt::format("{}", watch));
    EXPECT_GE(seconds, 1.5);
    EXPECT_LT(seconds, 60.0);
}

} // namespace
