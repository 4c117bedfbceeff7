// Views, cameras and named views.
#include <cmath>

#include "CommandSupport.h"
#include "SceneNames.h"

namespace doccmd {
namespace {

using Editor = rhinohost::DocumentEditor;

// The position in scene::projectionNames plus one is used as the enum value. The list's order must
// therefore follow ON::view_projection from its second value on. An unknown word gives no value.
std::optional<ON::view_projection> projection(const std::wstring& word)
{
    const auto chosen = choice(word, scene::projectionNames, "projection");
    if (!chosen)
        return std::nullopt;
    return static_cast<ON::view_projection>(*chosen + 1);
}

template <typename F>
HostCommand onView(HostDocuments& documents, size_t extra, const char* usage, F run)
{
    // This works like onEntry: it needs exactly one view word plus extra words, drops the view
    // word before run, and returns false when view finds nothing.
    return [&documents, extra, usage, run](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1 + extra, 1 + extra, usage))
            return false;
        CRhinoView* found = view(*doc, args[0]);
        return found && run(*doc, *found, Args(args.begin() + 1, args.end()));
    };
}

} // namespace

void registerViewCommands(HostDocuments& documents)
{
    registerHostCommand(L"AddView", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 2, "AddView NAME [parallel|perspective|twoPointPerspective]"))
            return false;
        // Without a projection word, the viewport keeps the defaults of a new ON_Viewport.
        ON_Viewport vp;
        if (args.size() == 2) {
            const auto kind = projection(args[1]);
            if (!kind)
                return false;
            vp.SetProjection(*kind);
        }
        return edit([&] { Editor(*doc).addView(args[0].c_str(), vp); });
    }, "AddView NAME [parallel|perspective|twoPointPerspective]");

    registerHostCommand(L"SetActiveView", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 1, "SetActiveView VIEW|none"))
            return false;
        // "none" is checked before any lookup, so it always means no active view and can never
        // select a view by that name.
        CRhinoView* target = args[0] == L"none" ? nullptr : view(*doc, args[0]);
        if (!target && args[0] != L"none")
            return false;
        return edit([&] { Editor(*doc).setActiveView(target); });
    }, "SetActiveView VIEW|none");

    registerHostCommand(L"SetCamera", onView(documents, 6, "SetCamera VIEW LX LY LZ TX TY TZ", [](CRhinoDoc& doc, CRhinoView& v, const Args& w) {
        double d[6];
        for (size_t i = 0; i < 6; ++i) {
            const auto value = number(w[i]);
            if (!value) {
                say("\"" + utf8(w[i]) + "\" is not a number.");
                return false;
            }
            d[i] = *value;
        }
        const ON_3dPoint location(d[0], d[1], d[2]), target(d[3], d[4], d[5]);
        ON_Viewport vp = v.ActiveViewport().VP();
        const ON_3dVector direction = target - location;
        // Keep the up vector unless it would be parallel to the new direction.
        ON_3dVector up = vp.CameraUp();
        // The test is relative to the direction's length, so scale does not matter. For a camera
        // at 0,0,10 looking at 0,0,0, the direction 0,0,-10 and the up vector 0,0,1 have a zero
        // cross product. Since |z| is 10, not below 9, world y becomes the up vector. A mostly
        // horizontal direction gets world z instead.
        if (ON_CrossProduct(direction, up).Length() <= 1e-12 * direction.Length())
            up = std::fabs(direction.z) < 0.9 * direction.Length() ? ON_3dVector(0, 0, 1) : ON_3dVector(0, 1, 0);
        // The setters run in order and stop at the first failure, before the target is set or the
        // view is changed. Equal points give the zero direction that the message names.
        if (!vp.SetCameraLocation(location) || !vp.SetCameraDirection(direction) || !vp.SetCameraUp(up)) {
            say("The camera location and target must differ.");
            return false;
        }
        vp.SetTargetPoint(target);
        return edit([&] { Editor(doc).setViewport(v, vp); });
    }), "SetCamera VIEW LX LY LZ TX TY TZ: the camera at L looking at T");

    registerHostCommand(L"SetProjection", onView(documents, 1, "SetProjection VIEW parallel|perspective|twoPointPerspective", [](CRhinoDoc& doc, CRhinoView& v, const Args& w) {
        const auto kind = projection(w[0]);
        if (!kind)
            return false;
        ON_Viewport vp = v.ActiveViewport().VP();
        vp.SetProjection(*kind);
        return edit([&] { Editor(doc).setViewport(v, vp); });
    }), "SetProjection VIEW parallel|perspective|twoPointPerspective");

    registerHostCommand(L"AddNamedView", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 2, "AddNamedView NAME [VIEW]"))
            return false;
        // With a VIEW word, its lookup decides. Without one, the active view is used, and only a
        // missing active view is reported here.
        CRhinoView* source = args.size() == 2 ? view(*doc, args[1]) : doc->ActiveView();
        if (!source) {
            if (args.size() == 1)
                say("There is no active view to name.");
            return false;
        }
        ON_3dmView named;
        named.m_name = ON_wString(args[0]);
        // Each named view gets a fresh id, so two named views with the same name are still
        // distinct entries.
        named.m_named_view_id = ON_CreateUuid();
        named.m_vp = source->ActiveViewport().VP();
        return edit([&] { Editor(*doc).addNamedView(named); });
    }, "AddNamedView NAME [VIEW]: save the view's camera (the active view's by default) under the name");
}

} // namespace doccmd
