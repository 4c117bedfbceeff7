// Which members of a Rhino group and of a block the export shows: the same visibility test as the
// rest of the export (the attributes' visibility byte included), with the layer's model visibility
// asked only by the build for Rhino 8. The same table runs in the builds for Rhino 8, 7 and 6.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>

#include "BuildVersion.h"
#include "DocumentBuilder.h"
#include "ExportModel.h"
#include "TempDir.h"

namespace {

using Sub = Q7RhinoExporterTf::Q7RhinoExporterSub;
using Merged = Q7RhinoExporterTf::Q7RhinoExporterMerged;

ON_Mesh cubeAt(double x, double y, double z)
{
    ON_Mesh mesh = unitCube();
    mesh.Transform(ON_Xform::TranslationTransformation(x, y, z));
    return mesh;
}

// A layer hidden in the model only, a hidden layer, the group "Pair" of two cubes (grpA at the
// origin, grpB at (0, 10, 0)), and the block "Chair" (a seat at the origin and a back at
// (10, 0, 0)) with its reference chair1 at (200, 100, 0). change applies to the object named
// changed, right after it is added.
void pairAndChair(DocumentBuilder& build, const wchar_t* changed, const std::function<void(DocumentBuilder&)>& change)
{
    const auto then = [&](const wchar_t* name) {
        if (changed && std::wstring(changed) == name)
            change(build);
    };
    build.units(ON_UnitSystem::Meters).layer(L"ModelOff").modelInvisible().layer(L"Off").invisible().group(L"Pair");
    build.mesh(L"grpA", cubeAt(0, 0, 0)).inGroup(L"Pair");
    build.mesh(L"grpB", cubeAt(0, 10, 0)).inGroup(L"Pair");
    then(L"grpB");
    build.definition(L"Chair").mesh(L"seat", cubeAt(0, 0, 0));
    build.mesh(L"back", cubeAt(10, 0, 0));
    then(L"back");
    build.endDefinition().instance(L"chair1", L"Chair", ON_Xform::TranslationTransformation(200, 100, 0));
    then(L"chair1");
    build.done();
}

// What the export makes of the group and the block, in words.
struct Shown {
    std::string group;      // the group model: its node's mesh count and its box
    std::string placement;  // chair1 as a model of its own: where its bottom centre is placed
    std::string definition; // the block's definition template in a merged model
};

Shown exportPairAndChair(CRhinoDoc& doc, DocumentBuilder& build, const std::filesystem::path& dir)
{
    Shown shown;
    {
        auto model = startModel<Sub>(doc, dir / "pair");
        model->exportGroup(*doc.m_group_table[build.groupIndex(L"Pair")]);
        const WrittenModel written = finishModel(*model, dir / "pair");
        const size_t meshes = written.ops.empty() ? 0 : written.node(0).meshes->size();
        shown.group = fmt::format("{} meshes, y {}..{}", meshes, model->box.Min().y, model->box.Max().y);
    }
    const CRhinoInstanceObject& chair = *CRhinoInstanceObject::Cast(&build.object(L"chair1"));
    {
        auto model = startModel<Sub>(doc, dir / "chair1");
        model->exportInstance(chair);
        const ON_Xform placement = model->instanceHandler->instanceXform(chair);
        finishModel(*model, dir / "chair1");
        shown.placement = fmt::format("({}, {}, {})", placement[0][3], placement[1][3], placement[2][3]);
    }
    {
        auto model = startModel<Merged>(doc, dir / "merged");
        model->instanceHandler->exportInstanceDefinition(*chair.InstanceDefinition());
        shown.definition = model->instanceHandler->instanceTemplates.empty() ? "none" : "template";
        finishModel(*model, dir / "merged");
    }
    return shown;
}

struct ShownCase {
    const char* name;
    const wchar_t* object; // the object changed, right after it is added
    std::function<void(DocumentBuilder&)> change;
    Shown rhino8;
    Shown rhino7And6; // the builds for Rhino 7 and 6 do not ask whether a layer is shown in the model
};

const Shown kAllShown = {"2 meshes, y 0..11", "(205.5, 100.5, 0)", "template"};

TEST(ShownMembers, GroupsAndBlocksShowWhatTheDocumentShows)
{
    const auto space = [](DocumentBuilder& b) { b.space(ON::no_space); };
    const auto modelOff = [](DocumentBuilder& b) { b.on(L"ModelOff"); };
    const auto layerOff = [](DocumentBuilder& b) { b.on(L"Off"); };
    const Shown pairOnly = {"1 meshes, y 0..1", "(205.5, 100.5, 0)", "template"};
    const Shown seatOnly = {"2 meshes, y 0..11", "(200.5, 100.5, 0)", "template"};
    const Shown noTemplate = {"2 meshes, y 0..11", "(205.5, 100.5, 0)", "none"};
    const ShownCase cases[] = {
        {"everything shown", nullptr, nullptr, kAllShown, kAllShown},
        {"group member in no space", L"grpB", space, pairOnly, pairOnly},
        {"group member hidden", L"grpB", [](DocumentBuilder& b) { b.hidden(); }, pairOnly, pairOnly},
        {"group member on a layer off in the model", L"grpB", modelOff, pairOnly, kAllShown},
        {"block member in no space", L"back", space, seatOnly, seatOnly},
        {"block member on a hidden layer", L"back", layerOff, seatOnly, seatOnly},
        {"block member on a layer off in the model", L"back", modelOff, seatOnly, kAllShown},
        {"reference in no space", L"chair1", space, noTemplate, noTemplate},
        {"reference on a layer off in the model", L"chair1", modelOff, noTemplate, kAllShown},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRhinoDoc doc;
        DocumentBuilder build{doc};
        TempDir dir;
        pairAndChair(build, c.object, c.change);
        const Shown shown = exportPairAndChair(doc, build, dir.path());
        const Shown& expected = buildversion::kMajor >= 8 ? c.rhino8 : c.rhino7And6;
        EXPECT_EQ(shown.group, expected.group);
        EXPECT_EQ(shown.placement, expected.placement);
        EXPECT_EQ(shown.definition, expected.definition);
    }
}

} // namespace
