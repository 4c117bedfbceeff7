/*
 * Converts a MaterialFile to and from a fixed XML layout: a <Materials version> root holding
 * <Material key type added> elements, each with <Property name kind value/> children. Writing
 * builds the text by hand, escaping every free-text attribute, and hands the finished string to an
 * AtomicFile that is written and then committed. Reading first rejects documents nested too
 * deeply, then parses with Boost property_tree and walks the tree strictly, throwing WireError on
 * any unexpected element, missing attribute, non-numeric number or added flag other than 0 or 1.
 * The kind word written beside each property picks the variant alternative on reading, so a file
 * read back gives the alternatives it was written with.
 */
#include "q7wire/MaterialFile.h"

#include "q7wire/AtomicFile.h"
#include "q7wire/Nesting.h"
#include "q7wire/WireError.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <charconv>
#include <fmt/format.h>
#include <sstream>

namespace q7wire {

namespace {

// Escapes the five XML special characters and turns control bytes below 0x20 into hex character
// references, so a tab (0x09) becomes "&#x9;"; bytes of 0x80 and above pass through unchanged,
// which keeps UTF-8 text intact.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += fmt::format("&#x{:X};", static_cast<unsigned>(c));
            else
                out += c;
        }
    }
    return out;
}

// Returns the value as text and sets kind to the word readMaterial expects; any alternative that
// is neither string nor int32 is taken as float.
std::string valueText(const PropertyValue& value, const char*& kind)
{
    if (const auto* s = std::get_if<std::string>(&value)) {
        kind = "string";
        return *s;
    }
    if (const auto* i = std::get_if<int32_t>(&value)) {
        kind = "int";
        return std::to_string(*i);
    }
    kind = "float";
    return fmt::format("{}", std::get<float>(value)); // shortest text that reads back to the same float
}

// The whole text must parse as T: from_chars accepts no leading spaces or plus sign, so " 5" or
// "+5" fail, "12x" stops at 'x' and fails the end check, and an out-of-range value sets ec; all
// throw WireError naming what.
template <typename T>
T number(const std::string& text, std::string_view what)
{
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw WireError(fmt::format("bad value: {} \"{}\" is not a number", what, text));
    return value;
}

using boost::property_tree::ptree;

// Boost keeps XML attributes as children of a node named "<xmlattr>"; the reference returned
// points into element's tree and lives only as long as that tree.
const std::string& attribute(const ptree& element, const char* name, std::string_view where)
{
    const auto attributes = element.get_child_optional("<xmlattr>");
    const auto value = attributes ? attributes->get_child_optional(name) : boost::none;
    if (!value)
        throw WireError(fmt::format("bad value: {} lacks the attribute \"{}\"", where, name));
    return value->data();
}

MaterialState readMaterial(const ptree& element)
{
    MaterialState m;
    m.key = attribute(element, "key", "a Material");
    m.type = number<int32_t>(attribute(element, "type", "a Material"), "material type");
    const std::string& added = attribute(element, "added", "a Material");
    // Only the exact texts "0" and "1" are accepted; "true" or " 1" throw.
    if (added != "0" && added != "1")
        throw WireError(fmt::format("bad value: added=\"{}\" of material {} is not 0 or 1", added, m.key));
    m.added = added == "1";
    // Children are visited in document order, so properties keep their file order and repeated
    // names are all kept; comments are skipped.
    for (const auto& [name, child] : element) {
        if (name == "<xmlattr>" || name == "<xmlcomment>")
            continue;
        if (name != "Property")
            throw WireError(fmt::format("bad value: unexpected element <{}> in material {}", name, m.key));
        MaterialProperty p;
        p.name = attribute(child, "name", "a Property");
        const std::string& kind = attribute(child, "kind", "a Property");
        const std::string& value = attribute(child, "value", "a Property");
        if (kind == "string")
            p.value = value;
        else if (kind == "int")
            p.value = number<int32_t>(value, "int property");
        else if (kind == "float")
            p.value = number<float>(value, "float property");
        else
            throw WireError(fmt::format("bad value: unknown property kind \"{}\"", kind));
        m.properties.push_back(std::move(p));
    }
    return m;
}

} // namespace

std::string materialFileText(const MaterialFile& file)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += fmt::format("<Materials version=\"{}\">\n", file.version);
    for (const MaterialState& m : file.materials) {
        out += fmt::format("  <Material key=\"{}\" type=\"{}\" added=\"{}\">\n", escaped(m.key), m.type, m.added ? 1 : 0);
        for (const MaterialProperty& p : m.properties) {
            // valueText sets kind on every path, so the empty start value is never written out.
            const char* kind = "";
            const std::string value = valueText(p.value, kind);
            out += fmt::format("    <Property name=\"{}\" kind=\"{}\" value=\"{}\"/>\n", escaped(p.name), kind,
                               escaped(value));
        }
        out += "  </Material>\n";
    }
    out += "</Materials>\n";
    return out;
}

void writeMaterialFile(const std::filesystem::path& path, const MaterialFile& file)
{
    // commit comes only after the whole text is written; if write throws, commit is never reached.
    AtomicFile out(path, AtomicFile::NewInPlace);
    out.write(materialFileText(file));
    out.commit();
}

MaterialFile readMaterialFile(std::string_view xml)
{
    // The nesting scan runs on the raw text before any tree is built, so a too-deep document fails
    // without being parsed.
    if (const auto error = xmlNestingError(xml))
        throw WireError("malformed XML: the document " + *error);
    ptree tree;
    try {
        std::istringstream in{std::string(xml)};
        boost::property_tree::read_xml(in, tree);
    } catch (const boost::property_tree::xml_parser_error& e) {
        throw WireError(fmt::format("malformed XML: {} (line {})", e.message(), e.line()));
    }
    const auto root = tree.get_child_optional("Materials");
    // The top tree must hold exactly one child, named Materials; anything else beside it is
    // rejected.
    if (!root || tree.size() != 1)
        throw WireError("bad value: the root element is not <Materials>");
    MaterialFile file;
    // The version attribute is required and must be a plain int32.
    file.version = number<int32_t>(attribute(*root, "version", "<Materials>"), "version");
    for (const auto& [name, child] : *root) {
        if (name == "<xmlattr>" || name == "<xmlcomment>")
            continue;
        if (name != "Material")
            throw WireError(fmt::format("bad value: unexpected element <{}> in <Materials>", name));
        file.materials.push_back(readMaterial(child));
    }
    return file;
}

} // namespace q7wire
