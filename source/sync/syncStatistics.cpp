/*
 * Turns the raw values the sync collects into the names its usage statistics report: texture
 * mapping kinds by table index, light type codes by position, and texture paths reduced to a
 * sorted set of distinct extensions.
 */
#include "syncStatistics.h"

#include <array>
#include <set>

#include "common/q7TextConversion.h"
#include "logging/q7Logging.h"
#include "windows.h"

const std::string& textureMappingName(int kind)
{
    // Built on first use; the language guarantees one construction under concurrent first calls.
    static const std::array<std::string, 16> names{
        "Repeat",       "Rotation",         "Offset",         "Wcs",
        "Emap",         "WcsBox",           "Screen",         "srfp_mapping",
        "plane_mapping", "cylinder_mapping", "sphere_mapping", "box_mapping",
        "mesh_mapping_primitive", "srf_mapping_primitive", "brep_mapping_primitive", "ocs_mapping"};
    // A static empty string, so the returned reference stays valid for out-of-range kinds.
    static const std::string none;
    // For example 15 gives "ocs_mapping", while 16 or -1 give "".
    return kind >= 0 && kind < static_cast<int>(names.size()) ? names[static_cast<size_t>(kind)] : none;
}

std::vector<std::string> lightTypeNames(const std::vector<int>& codes)
{
    static constexpr const char* names[] = {"Point", "Spot", "Linear", "Rectangle"};
    std::vector<std::string> result;
    for (const int code : codes) {
        if (code >= 0 && code < static_cast<int>(std::size(names))) {
            result.emplace_back(names[code]);
        } else {
            Q7_LOG_ERROR("Unexpected light type: {}", code);
            // The empty name keeps the result aligned with codes, one entry each.
            result.emplace_back();
        }
    }
    return result;
}

std::vector<std::string> textureFileFormats(const std::vector<std::wstring>& paths)
{
    // The set removes duplicates and sorts; comparison is by byte, so "PNG" and "png" stay
    // distinct.
    std::set<std::string> formats;
    for (const auto& path : paths) {
        // The file name follows the last separator of either kind; a leading dot starts a name,
        // not an extension.
        const size_t separator = path.find_last_of(L"/\\");
        const size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
        const size_t dot = path.rfind(L'.');
        // "C:\t\.hidden" (dot at the name's start) and "a." (nothing after the dot) are skipped;
        // "a.b.png" gives "png".
        if (dot == std::wstring::npos || dot <= nameStart || dot + 1 >= path.size())
            continue;
        formats.insert(multiByteFromWide(CP_ACP, path.c_str() + dot + 1, static_cast<int>(path.size() - dot - 1)));
    }
    return {formats.begin(), formats.end()};
}
