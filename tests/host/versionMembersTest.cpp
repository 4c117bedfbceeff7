// The SDK's members that only some Rhino versions have: the same source calls them in every build,
// and the host answers as the version it is (the builds for Rhino 8, 7 and 6 each run these).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "RhRdkObjectAncestry.h"
#include "rhinoHost/ProgressMeter.h"
#include "rhinoSdk.h"
#include "rhinoSdkLayerManager.h"
#include "rhinoSdkMeshObject.h"
#include "rhinoSdkViewModifiedEvent.h"

namespace {

// One SDK member: the name that appears in the error, the inclusive range of Rhino major versions
// that have it, and a call that uses it.
struct VersionMember {
    const char* name;
    int firstVersion;
    int lastVersion;
    std::function<void()> call;
};

// A minimal subclass, needed so that Register and Unregister can be called on a view-modified
// event.
class ViewWatcher : public CRhinoOnViewModifiedEvent {
public:
    ViewWatcher() : CRhinoOnViewModifiedEvent(ON_nil_uuid) {}
    void Notify(const CParameters&) override {}
};

// The mesh object and the document are static, so the lambdas can use them without captures and
// they outlive every call.
std::vector<VersionMember> versionMembers()
{
    static const CRhinoMeshObject object{ON_Mesh()};
    static CRhinoDoc doc;
    return {
        {"CRhinoObject::HasCustomRenderMeshes", 8, 8, [] { object.HasCustomRenderMeshes(ON::render_mesh); }},
        {"CRhinoObject::RenderMeshes", 8, 8,
         [] { object.RenderMeshes(ON::render_mesh, nullptr, CRhRdkObjectAncestry()); }},
        {"CRhinoApp::StatusBarProgressMeterStart", 6, 6, [] { RhinoApp().StatusBarProgressMeterStart(0, 10); }},
        {"CRhinoApp::StatusBarProgressMeterPos", 6, 6, [] { RhinoApp().StatusBarProgressMeterPos(5); }},
        {"CRhinoApp::StatusBarProgressMeterEnd", 6, 6, [] { RhinoApp().StatusBarProgressMeterEnd(); }},
        {"CRhinoApp::ActiveView", 6, 6, [] { RhinoApp().ActiveView(); }},
        {"ON_Xform::DecomposeAffine", 7, 8,
         [] {
             // The two DecomposeAffine overloads share one name; both are listed so that each is
             // called.
             ON_3dVector T;
             ON_Xform L;
             ON_Xform::IdentityTransformation.DecomposeAffine(T, L);
         }},
        {"ON_Xform::DecomposeAffine", 7, 8,
         [] {
             ON_3dVector T, L;
             ON_Xform R, Q;
             ON_Xform::IdentityTransformation.DecomposeAffine(T, R, Q, L);
         }},
        {"CRhinoOnViewModifiedEvent::Register", 7, 8,
         [] {
             ViewWatcher watcher;
             watcher.Register();
             watcher.Unregister();
         }},
        {"RhinoLayerManagerSelectedLayers(CRhinoDoc&, ON_SimpleArray<int>&)", 8, 8,
         [] {
             ON_SimpleArray<int> layers;
             RhinoLayerManagerSelectedLayers(doc, layers);
         }},
        {"RhinoLayerManagerSelectedLayers(ON_SimpleArray<int>&)", 6, 7,
         [] {
             ON_SimpleArray<int> layers;
             RhinoLayerManagerSelectedLayers(layers);
         }},
    };
}

// The text as a regular expression that matches it literally.
std::string literally(const std::string& text)
{
    // Puts a backslash before each regex metacharacter, so "f(a&)" becomes "f\(a&\)".
    std::string pattern;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace

// A plug-in that calls what its version lacks is stopped at the call, with the member's name on
// standard error; what the version has answers as usual.
TEST(VersionMembers, AMemberTheRunningVersionLacksEndsTheProcessNamingIt)
{
    // In the threadsafe style, gtest runs each death test in a freshly started copy of the test
    // binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int version = RhinoVersion::MajorVersion();
    for (const VersionMember& member : versionMembers()) {
        SCOPED_TRACE(member.name);
        // The range is inclusive; under Rhino 7, for example, DecomposeAffine (7 to 8) runs, while
        // StatusBarProgressMeterStart (6 only) must end the process.
        if (version >= member.firstVersion && version <= member.lastVersion) {
            member.call();
        } else {
            // The expected text reads, for example, "CRhinoApp::ActiveView is not a member of
            // Rhino 7's SDK".
            EXPECT_DEATH(member.call(), literally(member.name) + " is not a member of Rhino " +
                                            std::to_string(version) + "'s SDK");
        }
    }
}

TEST(VersionMembers, TheApplicationsProgressMeterKeepsARecord)
{
    if (RhinoVersion::MajorVersion() != 6)
        GTEST_SKIP() << "only Rhino 6 has the application's progress meter";
    CRhinoDoc doc;
    std::vector<rhinohost::MeterStep> shown;
    // The sink sees each step as it happens, and the record keeps them; both must end up equal.
    rhinohost::setApplicationMeterSink([&](const rhinohost::MeterStep& step) { shown.push_back(step); });
    // Clearing the record first keeps earlier meter calls out of the comparison.
    rhinohost::clearApplicationMeterRecord();
    RhinoApp().StatusBarProgressMeterStart(10, 20, L"Run", true, true);
    // With false the position is taken relative to the start: 10 + 5 = 15.
    EXPECT_EQ(RhinoApp().StatusBarProgressMeterPos(5, false), 15);
    RhinoApp().StatusBarProgressMeterEnd();
    // Resetting the sink stops later steps from writing into the local vector.
    rhinohost::setApplicationMeterSink({});
    const auto record = rhinohost::applicationMeterRecord();
    EXPECT_EQ(record, (std::vector<rhinohost::MeterStep>{{rhinohost::MeterStep::started, 10, 20, 10, L"Run"},
                                                         {rhinohost::MeterStep::moved, 10, 20, 15, L""},
                                                         {rhinohost::MeterStep::ended, 10, 20, 15, L""}}));
    EXPECT_EQ(shown, record);
    // The application's meter is kept apart from the document's meter record.
    EXPECT_TRUE(rhinohost::meterRecord(doc).empty()) << "no document's meter moved";
}
