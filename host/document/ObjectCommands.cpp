// Adding, deleting, transforming and selecting objects; their meshes.
#include "PathText.h"
#include "CommandSupport.h"
#include "SceneNames.h"
#include "SceneReader.h"
#include "rhinoSdkBrepObject.h"
#include "rhinoSdkExtrusionObject.h"
#include "rhinoSdkMeshObject.h"
#include "rhinoSdkSubDObject.h"

namespace doccmd {
namespace {

using Editor = rhinohost::DocumentEditor;

// A command on one object: OBJ first, then the command's own words.
template <typename F>
HostCommand onObject(HostDocuments& documents, size_t extraMin, size_t extraMax, const char* usage, F run)
{
    // The lambda keeps `documents` by reference, so it must outlive the registered command. OBJ
    // counts toward the word limits: Move passes 3 and 3, so exactly four words are accepted.
    return [&documents, extraMin, extraMax, usage, run](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1 + extraMin, 1 + extraMax, usage))
            return false;
        // When OBJ does not name an object, the command fails without running `run`. Otherwise
        // `run` gets the remaining words with OBJ removed.
        const CRhinoObject* found = object(*doc, args[0]);
        return found && run(*doc, *found, Args(args.begin() + 1, args.end()));
    };
}

// Each word must parse. The first bad word is named and the whole list is refused, so callers
// never get a partial vector. No words give an empty vector, not nullopt.
std::optional<std::vector<double>> numbers(const Args& words)
{
    std::vector<double> values;
    for (const auto& word : words) {
        const auto value = number(word);
        if (!value) {
            say("\"" + utf8(word) + "\" is not a number.");
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

// The command's result is what `edit` returns for this single DocumentEditor transform.
bool transform(CRhinoDoc& doc, const CRhinoObject& object, const ON_Xform& xform)
{
    return edit([&] { Editor(doc).transformObject(object, xform); });
}

} // namespace

void registerObjectCommands(HostDocuments& documents)
{
    registerHostCommand(L"AddObjects", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 1, 1, "AddObjects FILE"))
            return false;
        // Only SceneFileError is caught and reported here; any other exception leaves the command.
        try {
            Editor editor(*doc);
            SceneReader(widePath(args[0])).addFragment(editor);
        } catch (const SceneFileError& e) {
            say(e.what());
            return false;
        }
        return true;
    }, "AddObjects FILE: add the objects and lights of a fragment file");

    registerHostCommand(L"Delete", onObject(documents, 0, 0, "Delete OBJ", [](CRhinoDoc& doc, const CRhinoObject& o, const Args&) {
        return edit([&] { Editor(doc).deleteObject(o); });
    }), "Delete OBJ");
    registerHostCommand(L"Undelete", onObject(documents, 0, 0, "Undelete OBJ", [](CRhinoDoc& doc, const CRhinoObject& o, const Args&) {
        return edit([&] { Editor(doc).undeleteObject(o); });
    }), "Undelete OBJ");
    registerHostCommand(L"Purge", onObject(documents, 0, 0, "Purge OBJ", [](CRhinoDoc& doc, const CRhinoObject& o, const Args&) {
        return edit([&] { Editor(doc).purgeObject(o); });
    }), "Purge OBJ: remove the object for good");

    // `arity` has already required three words, so a vector from `numbers` always has indices 0 to
    // 2.
    registerHostCommand(L"Move", onObject(documents, 3, 3, "Move OBJ DX DY DZ", [](CRhinoDoc& doc, const CRhinoObject& o, const Args& words) {
        const auto d = numbers(words);
        return d && transform(doc, o, ON_Xform::TranslationTransformation((*d)[0], (*d)[1], (*d)[2]));
    }), "Move OBJ DX DY DZ");
    registerHostCommand(L"Scale", onObject(documents, 1, 4, "Scale OBJ FACTOR [CX CY CZ]", [](CRhinoDoc& doc, const CRhinoObject& o, const Args& words) {
        const auto d = numbers(words);
        // `arity` allows one to four words, but only one or four numbers make sense. Two or three
        // print the usage. When `numbers` fails it has already reported why, so nothing more is
        // said.
        if (!d || (d->size() != 1 && d->size() != 4)) {
            if (d)
                say("Usage: Scale OBJ FACTOR [CX CY CZ]");
            return false;
        }
        // With a single number the centre is the origin. "Scale OBJ 2 1 1 1" doubles distances
        // from (1,1,1).
        const ON_3dPoint centre = d->size() == 4 ? ON_3dPoint((*d)[1], (*d)[2], (*d)[3]) : ON_3dPoint::Origin;
        return transform(doc, o, ON_Xform::ScaleTransformation(centre, (*d)[0]));
    }), "Scale OBJ FACTOR [CX CY CZ]");
    registerHostCommand(L"Transform", onObject(documents, 16, 16, "Transform OBJ M00 M01 ... M33", [](CRhinoDoc& doc, const CRhinoObject& o, const Args& words) {
        const auto d = numbers(words);
        if (!d)
            return false;
        ON_Xform xform;
        // Word i fills row i/4, column i%4. Word 7, for example, goes to row 1, column 3. All
        // sixteen entries are overwritten.
        for (int i = 0; i < 16; ++i)
            xform.m_xform[i / 4][i % 4] = (*d)[size_t(i)];
        return transform(doc, o, xform);
    }), "Transform OBJ M00 M01 ... M33: apply a 4 x 4 matrix given row by row");

    registerHostCommand(L"SetMesh", onObject(documents, 1, 1, "SetMesh OBJ FILE", [](CRhinoDoc& doc, const CRhinoObject& o, const Args& words) {
        // The file is a fragment with one object; its geometry becomes the object's.
        std::vector<rhinohost::NewObject> made;
        try {
            Editor editor(doc);
            // The fragment is read through its own editor. Its result is held in `made` until the
            // checks below pass.
            made = SceneReader(widePath(words[0])).objects(editor);
        } catch (const SceneFileError& e) {
            say(e.what());
            return false;
        }
        // An empty file and a file with several objects are refused alike.
        if (made.size() != 1) {
            say("The file for SetMesh holds exactly one object.");
            return false;
        }
        // The replacement must have the same ObjectType as the target, so a mesh cannot replace a
        // brep.
        if (made[0].object->ObjectType() != o.ObjectType()) {
            say("The new geometry is not of the object's kind.");
            return false;
        }
        // Ownership of the new geometry moves into replaceObject.
        return edit([&] { Editor(doc).replaceObject(o, std::move(made[0].object)); });
    }), "SetMesh OBJ FILE: new geometry from a fragment file with one object of the same kind");

    registerHostCommand(L"UpdateMesh", onObject(documents, 0, 1, "UpdateMesh OBJ [render|analysis|preview]", [](CRhinoDoc& doc, const CRhinoObject& o, const Args& words) {
        // `type` is an index into scene::meshTypeNames, and adding one gives the ON::mesh_type.
        // With no word, index 0 gives mesh_type 1.
        int type = 0;
        if (!words.empty()) {
            const auto chosen = choice(words[0], scene::meshTypeNames, "mesh type");
            if (!chosen)
                return false;
            type = *chosen;
        }
        return edit([&] { Editor(doc).updateObjectMesh(o, static_cast<ON::mesh_type>(type + 1)); });
    }), "UpdateMesh OBJ [render|analysis|preview]: drop the object's meshes of that type (render by default)");

    registerHostCommand(L"Select", onObject(documents, 0, 0, "Select OBJ", [](CRhinoDoc& doc, const CRhinoObject& o, const Args&) {
        return edit([&] { Editor(doc).select(o, rhinohost::Selection::whole); });
    }), "Select OBJ");
    registerHostCommand(L"SelectParts", onObject(documents, 0, 0, "SelectParts OBJ", [](CRhinoDoc& doc, const CRhinoObject& o, const Args&) {
        return edit([&] { Editor(doc).select(o, rhinohost::Selection::parts); });
    }), "SelectParts OBJ: select some of the object's parts (sub-objects)");
    registerHostCommand(L"Deselect", onObject(documents, 0, 0, "Deselect OBJ", [](CRhinoDoc& doc, const CRhinoObject& o, const Args&) {
        return edit([&] { Editor(doc).select(o, rhinohost::Selection::none); });
    }), "Deselect OBJ");
    // This command takes no OBJ, so it cannot use onObject and requires exactly zero words.
    registerHostCommand(L"SelectNone", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        if (!doc || !arity(args, 0, 0, "SelectNone"))
            return false;
        return edit([&] { Editor(*doc).deselectAll(); });
    }, "SelectNone");
}

} // namespace doccmd
