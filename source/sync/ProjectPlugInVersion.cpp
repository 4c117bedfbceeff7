/*
 * Parses the metadata JSON in two layers and stops with a partly filled result at the first
 * missing member or wrong prefix. Parse errors and type mismatches end up in malformed instead of
 * escaping.
 */
#include "ProjectPlugInVersion.h"

#include <exception>
#include <nlohmann/json.hpp>

namespace {

constexpr char kPlugInInfoPrefix[] = "Rhino-";

} // namespace

ProjectPlugInVersion ProjectPlugInVersion::read(const std::string& metadataText)
{
    ProjectPlugInVersion result;
    try {
        const auto outer = nlohmann::json::parse(metadataText);
        if (!outer.is_object() || !outer.contains("metadata"))
            return result;
        result.hasMetadata = true;
        const auto inner = nlohmann::json::parse(outer["metadata"].get<std::string>());
        if (!inner.is_object() || !inner.contains("dccPluginInfo"))
            return result;
        const std::string info = inner["dccPluginInfo"].get<std::string>();
        if (!info.starts_with(kPlugInInfoPrefix))
            return result;
        Version4 version;
        // sizeof counts the terminator, hence the minus 1, so parsing starts right after the
        // prefix characters.
        if (parseVersion4(version, info.data() + sizeof(kPlugInInfoPrefix) - 1, info.data() + info.size()))
            result.version = version;
    } catch (const std::exception& e) {
        // An empty what() text falls back to the fixed word.
        result.malformed = *e.what() ? e.what() : "unreadable";
    } catch (...) {
        result.malformed = "unreadable";
    }
    return result;
}
