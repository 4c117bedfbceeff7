// New, Open, SaveAs, Close and the document-wide settings.
#include "PathText.h"
#include "CommandSupport.h"
#include "SceneNames.h"
#include "rhinoHost/Notifications.h"

namespace doccmd {

void registerFileCommands(HostDocuments& documents)
{
    // New takes no words; newDocument closes the active document first, and the closed one stays
    // owned by HostDocuments.
    registerHostCommand(L"New", [&documents](const Args& args) {
        if (!arity(args, 0, 0, "New"))
            return false;
        documents.newDocument();
        return true;
    }, "New: close the document and start an empty one");

    registerHostCommand(L"Open", [&documents](const Args& args) {
        if (!arity(args, 1, 1, "Open FILE"))
            return false;
        // open returns a message only on failure, so a present value is printed and the command
        // fails, while an empty optional means the new document is active.
        if (const auto problem = documents.open(widePath(args[0]))) {
            say(*problem);
            return false;
        }
        return true;
    }, "Open FILE: open a scene file as the document");

    registerHostCommand(L"SaveAs", [&documents](const Args& args) {
        if (!arity(args, 1, 1, "SaveAs FILE"))
            return false;
        // saveAs works the same way; with no active document its message is "There is no document
        // to save".
        if (const auto problem = documents.saveAs(widePath(args[0]))) {
            say(*problem);
            return false;
        }
        return true;
    }, "SaveAs FILE: write the document as a scene file");

    registerHostCommand(L"Close", [&documents](const Args& args) {
        if (!arity(args, 0, 0, "Close"))
            return false;
        documents.close();
        return true;
    }, "Close: close the document; no document is active afterwards");

    registerHostCommand(L"SetUnits", [&documents](const Args& args) {
        CRhinoDoc* doc = document(documents);
        // The document is checked before the word count, so with no document only that message is
        // printed and not the usage line.
        if (!doc || !arity(args, 1, 1, "SetUnits UNIT|METERS_PER_UNIT"))
            return false;
        ON_UnitSystem units;
        // A word that parses as a number is taken as meters per unit before any unit name is
        // tried, so "0.3048" always makes a custom unit.
        if (const auto metersPerUnit = number(args[0])) {
            units.SetCustomUnitSystem(*metersPerUnit);
        } else if (const auto unit = choice(args[0], scene::unitNames, "unit")) {
            // choice gives the name's position in scene::unitNames; position 13 becomes Unset and
            // every other position is cast straight to ON::LengthUnitSystem, so the list's order
            // is read as the enum's values.
            units.SetUnitSystem(*unit == 13 ? ON::LengthUnitSystem::Unset : static_cast<ON::LengthUnitSystem>(*unit));
        } else {
            // choice has already printed why the word was refused.
            return false;
        }
        return edit([&] { rhinohost::DocumentEditor(*doc).setModelUnits(units); });
    }, "SetUnits UNIT|METERS_PER_UNIT: the model's unit system (a number makes a custom unit)");

    registerHostCommand(L"SetDefaultRenderApp", [](const Args& args) {
        if (!arity(args, 1, 1, "SetDefaultRenderApp PLUGIN_ID"))
            return false;
        const auto id = uuid(args[0]);
        if (!id) {
            say("\"" + utf8(args[0]) + "\" is not an id.");
            return false;
        }
        // This needs no active document; only the word must parse as an id.
        rhinohost::setDefaultRenderApp(*id);
        return true;
    }, "SetDefaultRenderApp PLUGIN_ID: the render plug-in whose mapping references count");
}

} // namespace doccmd
