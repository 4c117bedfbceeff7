// Shared pieces of the document commands: words, references to document entries, messages.
// Every helper that fails prints why and returns an empty result.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "HostCommands.h"
#include "HostDocuments.h"
#include "rhinoHost/DocumentEditor.h"
#include "rhinoSdk.h"

namespace doccmd {

using Args = std::vector<std::wstring>;

std::string utf8(const std::wstring& text);
void say(const std::string& line);

// The active document; prints "There is no document." when there is none.
CRhinoDoc* document(HostDocuments& documents);
// Prints "Usage: ..." unless min <= args.size() <= max.
bool arity(const Args& args, size_t min, size_t max, const char* usage);

std::optional<double> number(const std::wstring& word);
std::optional<int> integer(const std::wstring& word);
// on/off, true/false, yes/no.
std::optional<bool> boolean(const std::wstring& word);
// One of the names (case-insensitive): its position.
std::optional<int> choice(const std::wstring& word, std::initializer_list<const char*> names, const char* what);
std::optional<ON_UUID> uuid(const std::wstring& word);

// A current object (deleted ones too) by id or name: the document's objects, block-definition
// members and lights. A name shared by several objects is refused.
const CRhinoObject* object(CRhinoDoc& doc, const std::wstring& reference);
// Table entries by index, id or name; -1 when there is none.
int layer(CRhinoDoc& doc, const std::wstring& reference);
int group(CRhinoDoc& doc, const std::wstring& reference);
int definition(CRhinoDoc& doc, const std::wstring& reference);
int mapping(CRhinoDoc& doc, const std::wstring& reference);
// -1 (the default material) for "none" or "-1"; -2 when there is none.
int material(CRhinoDoc& doc, const std::wstring& reference);
// A render material of the document's material list by instance id or name (a name that several
// share is refused); null when there is none.
const CRhRdkMaterial* renderMaterial(CRhinoDoc& doc, const std::wstring& reference);
// A view by name or index.
CRhinoView* view(CRhinoDoc& doc, const std::wstring& reference);

// Runs an edit; its refusal is printed and gives false.
template <typename F>
bool edit(F&& f)
{
    try {
        f();
        return true;
    } catch (const rhinohost::EditError& e) {
        say(e.what());
        return false;
    }
}

// Changes the attributes of an object through the editor.
template <typename F>
bool changeAttributes(CRhinoDoc& doc, const CRhinoObject& object, F&& change)
{
    ON_3dmObjectAttributes attributes = object.Attributes();
    change(attributes);
    return edit([&] { rhinohost::DocumentEditor(doc).modifyAttributes(object, attributes); });
}

void registerFileCommands(HostDocuments& documents);
void registerObjectCommands(HostDocuments& documents);
void registerAttributeCommands(HostDocuments& documents);
void registerLayerCommands(HostDocuments& documents);
void registerTableCommands(HostDocuments& documents);
void registerRenderMaterialCommands(HostDocuments& documents);
void registerBlockCommands(HostDocuments& documents);
void registerViewCommands(HostDocuments& documents);

} // namespace doccmd
