/*
 * Shared by the document commands: turns command words into numbers, switches, choices and ids,
 * and into references to objects, table entries, views and render materials. Each helper that
 * fails prints the reason through say and returns nullopt, -1 (material() gives -2) or null, so a
 * command only has to return false. A reference can be an index, an id or a case-insensitive name.
 * Name lookups count every match, so a name shared by two entries is refused and the user is asked
 * for the id.
 */
#include "CommandSupport.h"

#include <algorithm>
#include <cwctype>

#include "RhRdkDocument.h"
#include "RhRdkFunctions.h"
#include "rhinoHost/DocumentState.h"
#include "rhinoHost/RhinoHost.h"

namespace doccmd {
namespace {

// Lowers each character with towlower in the current C locale.
std::wstring lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// Compared in place: a name is looked up among every object of the document, so nothing is copied.
bool sameName(const ON_wString& name, const std::wstring& reference)
{
    // Comparing lengths first rejects most names without looking at any character.
    const std::wstring& text = name.str();
    return text.size() == reference.size() &&
           std::equal(text.begin(), text.end(), reference.begin(), [](wchar_t a, wchar_t b) {
               return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
           });
}

// A table entry by index, id or name.
template <typename Count, typename At>
int tableEntry(const std::wstring& reference, const char* what, Count count, At at)
{
    // A word that parses fully as an integer is only ever an index, so "3" never matches an entry
    // named "3"; negative and out-of-range indices are refused.
    const int n = count();
    if (const auto index = integer(reference)) {
        if (*index >= 0 && *index < n)
            return *index;
        say(std::string("There is no ") + what + " with index " + utf8(reference) + ".");
        return -1;
    }
    // A word that parses as a UUID is matched against ids only; any other word is matched against
    // names. With two layers named "Wall", matches is 2 and the message asks for the id.
    const auto id = uuid(reference);
    int found = -1;
    int matches = 0;
    for (int i = 0; i < n; ++i) {
        const auto& entry = at(i);
        if ((id && entry.Id() == *id) || (!id && sameName(entry.Name(), reference))) {
            found = i;
            ++matches;
        }
    }
    if (matches == 1)
        return found;
    if (matches == 0)
        say(std::string("There is no ") + what + " \"" + utf8(reference) + "\".");
    else
        say(std::to_string(matches) + " " + what + "s are named \"" + utf8(reference) + "\"; name one by its id.");
    return -1;
}

} // namespace

std::string utf8(const std::wstring& text) { return ON_String(ON_wString(text)).str(); }

void say(const std::string& line) { rhinohost::print(line + "\n"); }

// Says why when no document is active, then returns the active document or null.
CRhinoDoc* document(HostDocuments& documents)
{
    if (!documents.active())
        say("There is no document.");
    return documents.active();
}

bool arity(const Args& args, size_t min, size_t max, const char* usage)
{
    if (args.size() >= min && args.size() <= max)
        return true;
    say(std::string("Usage: ") + usage);
    return false;
}

// The whole word must be consumed and the value finite: "1.5x" and "inf" give nullopt, and an
// out-of-range value throws inside stod, which is caught.
std::optional<double> number(const std::wstring& word)
{
    try {
        size_t used = 0;
        const double value = std::stod(word, &used);
        if (used == word.size() && std::isfinite(value))
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// For example, "12" gives 12, but "1.5" stops after one character, so used (1) differs from the
// size (3) and the result is nullopt; overflow throws and is caught.
std::optional<int> integer(const std::wstring& word)
{
    try {
        size_t used = 0;
        const int value = std::stoi(word, &used);
        if (used == word.size())
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Case-insensitive: "ON", "Yes" and "false" are all accepted.
std::optional<bool> boolean(const std::wstring& word)
{
    const std::wstring w = lower(word);
    if (w == L"on" || w == L"true" || w == L"yes")
        return true;
    if (w == L"off" || w == L"false" || w == L"no")
        return false;
    say("\"" + utf8(word) + "\" is not on or off.");
    return std::nullopt;
}

// Returns the word's position in names, compared case-insensitively. The list in the message is
// built while searching, so on failure it holds every name.
std::optional<int> choice(const std::wstring& word, std::initializer_list<const char*> names, const char* what)
{
    int i = 0;
    std::string list;
    for (const char* name : names) {
        if (lower(word) == lower(ON_wString(name).str()))
            return i;
        list += (i++ ? ", " : "") + std::string(name);
    }
    say("\"" + utf8(word) + "\" is not a " + what + " (" + list + ").");
    return std::nullopt;
}

// A word that does not parse yields the nil id, so the nil id itself is never accepted as a
// reference.
std::optional<ON_UUID> uuid(const std::wstring& word)
{
    const ON_UUID id = ON_UuidFromString(word.c_str());
    if (ON_UuidIsNil(id))
        return std::nullopt;
    return id;
}

const CRhinoObject* object(CRhinoDoc& doc, const std::wstring& reference)
{
    // An id is looked up only with LookupObject, so light and block-member ids resolve only if
    // LookupObject finds them.
    if (const auto id = uuid(reference)) {
        if (const CRhinoObject* found = doc.LookupObject(*id))
            return found;
        say("There is no object " + utf8(reference) + ".");
        return nullptr;
    }
    const CRhinoObject* found = nullptr;
    int matches = 0;
    const auto consider = [&](const CRhinoObject* candidate) {
        if (candidate && sameName(candidate->Attributes().m_name, reference)) {
            found = candidate;
            ++matches;
        }
    };
    // Names are matched across document objects, block-definition members and lights together, so
    // a light and an object with the same name are ambiguous.
    for (const CRhinoObject* o : rhinohost::documentObjects(doc))
        consider(o);
    const auto& definitions = doc.m_instance_definition_table;
    for (int d = 0; d < definitions.InstanceDefinitionCount(); ++d)
        for (int m = 0; m < definitions[d]->ObjectCount(); ++m)
            consider(definitions[d]->Object(m));
    for (int l = 0; l < doc.m_light_table.LightCount(); ++l)
        consider(&doc.m_light_table[l]);
    if (matches == 1)
        return found;
    if (matches == 0)
        say("There is no object \"" + utf8(reference) + "\".");
    else
        say(std::to_string(matches) + " objects are named \"" + utf8(reference) + "\"; name one by its id.");
    return nullptr;
}

int layer(CRhinoDoc& doc, const std::wstring& reference)
{
    const auto& table = doc.m_layer_table;
    return tableEntry(reference, "layer", [&] { return table.LayerCount(); }, [&](int i) -> const auto& {
        return table[i];
    });
}

int group(CRhinoDoc& doc, const std::wstring& reference)
{
    const auto& table = doc.m_group_table;
    return tableEntry(reference, "group", [&] { return table.GroupCount(); }, [&](int i) -> const auto& {
        return *table[i];
    });
}

int definition(CRhinoDoc& doc, const std::wstring& reference)
{
    const auto& table = doc.m_instance_definition_table;
    return tableEntry(reference, "block definition", [&] { return table.InstanceDefinitionCount(); },
                      [&](int i) -> const auto& { return *table[i]; });
}

int mapping(CRhinoDoc& doc, const std::wstring& reference)
{
    const auto& table = doc.m_texture_mapping_table;
    return tableEntry(reference, "texture mapping", [&] { return table.TextureMappingCount(); },
                      [&](int i) -> const auto& { return table[i]; });
}

int material(CRhinoDoc& doc, const std::wstring& reference)
{
    // "none" or "-1" gives -1. An unknown material gives -2 so that callers can tell it apart from
    // none.
    if (lower(reference) == L"none" || reference == L"-1")
        return -1;
    const auto& table = doc.m_material_table;
    const int found = tableEntry(reference, "material", [&] { return table.MaterialCount(); },
                                 [&](int i) -> const auto& { return table[i]; });
    return found < 0 ? -2 : found;
}

CRhinoView* view(CRhinoDoc& doc, const std::wstring& reference)
{
    ON_SimpleArray<CRhinoView*> views;
    doc.GetViewList(views);
    // A valid index counts in GetViewList order. Otherwise the first view whose active viewport
    // has the name is returned, with no check for duplicates.
    if (const auto index = integer(reference); index && *index >= 0 && *index < views.Count())
        return views[*index];
    for (CRhinoView* v : views)
        if (sameName(v->ActiveViewport().Name(), reference))
            return v;
    say("There is no view \"" + utf8(reference) + "\".");
    return nullptr;
}

const CRhRdkMaterial* renderMaterial(CRhinoDoc& doc, const std::wstring& reference)
{
    const auto id = uuid(reference);
    // The default material instance is refused by id before the search.
    if (id && *id == uuidDefaultMaterialInstance) {
        say("The default material cannot be changed.");
        return nullptr;
    }
    const CRhRdkMaterial* found = nullptr;
    int matches = 0;
    for (const CRhRdkContent* content : CRhRdkDocument::Get(doc).MaterialList()) {
        const auto* material = dynamic_cast<const CRhRdkMaterial*>(content);
        // With an id, only instance ids are compared; otherwise instance names are compared,
        // case-insensitively.
        if (material && (id ? material->InstanceId() == *id : sameName(material->InstanceName(), reference))) {
            found = material;
            ++matches;
        }
    }
    if (matches == 1)
        return found;
    if (matches == 0)
        say("There is no render material \"" + utf8(reference) + "\".");
    else
        say(std::to_string(matches) + " render materials are named \"" + utf8(reference) +
            "\"; name one by its id.");
    return nullptr;
}

} // namespace doccmd
