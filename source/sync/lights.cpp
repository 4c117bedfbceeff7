/*
 * Sends the document's lights in one of two forms chosen by renderer version: per-entity
 * properties through the session API, or a single XML document. Both forms walk the light table
 * through forEachSentLight. It filters the lights, counts them into the process-wide lightCount
 * and lightTypes, and builds the id, name and layer data both forms share. Each layer is announced
 * once, as a group, before its first light. lightTransform turns a light's position and
 * orientation into the renderer's 16-float matrix, scaled by the length factor. sendLights resets
 * the statistics first, and its guard reports the count on every exit.
 */
#include "lights.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <climits>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "RhRdkUuid.h"
#include "Version4.h"
#include "analytics/Q7ReporterPair.h"
#include "geometry/q7GeometryConversion.h"
#include "lengthFactor.h"
#include "logging/q7Logging.h"
#include "rendererQueries.h"

namespace {

using boost::property_tree::wptree;

// The entity kind passed to every property setter for lights.
constexpr int kLightKind = 1;
// Every light gets this brightness in the structured form; the XML form writes the same value as
// the text "40".
constexpr float kBrightness = 40.0f;

// Process-wide, read by the document-close analytics.
int lightCount = 0;
// Being a std::set keeps the codes sorted and unique, which is how lightStatistics appends them.
std::set<int> lightTypes;

// Reports "sync_light" however the operation is left.
struct LightEventGuard {
    LightEventGuard() = default;
    LightEventGuard(const LightEventGuard&) = delete;
    LightEventGuard& operator=(const LightEventGuard&) = delete;
    ~LightEventGuard()
    {
        // The reporter reports as it goes out of scope at the end of the try block, so a failure
        // in reporting is still caught here.
        try {
            Q7ReporterPair reporter("sync_light");
            reporter.addProperty("value_number", lightCount);
        } catch (...) {
            // An exception already on its way out must not be replaced by the report's.
        }
    }
};

std::wstring guidText(const ON_UUID& id)
{
    // Used for both light and layer ids, so the same text serves as entity key, path element key
    // and group id.
    const ON_wString text = CRhRdkUuid(id).String(36);
    return std::wstring(text.Array());
}

// The last component of a path, extension included; either separator counts.
std::wstring fileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Truncated toward zero, held inside int's range (NaN gives 0).
int truncatedSize(double size)
{
    if (std::isnan(size))
        return 0;
    // Converting a double outside int's range is undefined, hence the clamps: 3e9 gives INT_MAX,
    // while -2.7 truncates to -2.
    if (size >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (size <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(size);
}

// Any unit vector perpendicular to v, which must not be zero.
ON_3dVector perpendicularTo(const ON_3dVector& v)
{
    // Crossing v with the axis of its smallest component keeps the product away from zero. For v =
    // (0,0,5), the x axis is chosen and the result is (0,1,0).
    const ON_3dVector helper = std::fabs(v.x) <= std::fabs(v.y) && std::fabs(v.x) <= std::fabs(v.z) ? ON_3dVector(1, 0, 0)
                               : std::fabs(v.y) <= std::fabs(v.z)                                   ? ON_3dVector(0, 1, 0)
                                                                                                    : ON_3dVector(0, 0, 1);
    return ON_CrossProduct(v, helper).UnitVector();
}

struct SentLight {
    // Built per light and passed straight to step, so references to the table's light and layer
    // are enough.
    const CRhinoLight& object;
    int typeCode;
    std::wstring id;
    std::wstring name;
    const CRhinoLayer& layer;
    std::wstring layerId;
};

// Walks the light table in order and hands over every light that is sent, after counting it.
void forEachSentLight(const CRhinoDoc& doc, const std::function<void(const SentLight&)>& step)
{
    const CRhinoLightTable& table = doc.m_light_table;
    for (int i = 0; i < table.LightCount(); ++i) {
        const CRhinoLight& light = table[i];
        // Only deleted and inactive lights are dropped; off lights and lights on off layers pass.
        if (light.IsDeleted() || !light.IsActiveInDocument())
            continue;
        const std::optional<int> code = lightTypeCode(light.Light());
        if (!code)
            continue;
        // Counted before step runs, so a step that throws still leaves this light in the
        // statistics.
        ++lightCount;
        lightTypes.insert(*code);
        const std::wstring id = guidText(light.Id());
        const CRhinoLayer& layer = light.ObjectLayer();
        // The name is the light's name followed by the first four characters of its id text; for
        // example, "Spot" with id "1234..." becomes "Spot1234".
        step(SentLight{light, *code, id, std::wstring(light.Attributes().m_name.Array()) + id.substr(0, 4), layer,
                       guidText(layer.Id())});
    }
}

// Only linear (2) and rectangular (3) lights carry sizes.
bool hasSizes(int typeCode) { return typeCode == 2 || typeCode == 3; }

} // namespace

std::optional<int> lightTypeCode(const ON_Light& light)
{
    if (light.IsPointLight())
        return 0;
    if (light.IsSpotLight())
        return 1;
    if (light.IsLinearLight())
        return 2;
    if (light.IsRectangularLight())
        return 3;
    return std::nullopt;
}

bool lightTransform(float scale, const ON_Light& light, float out[16])
{
    const std::optional<int> code = lightTypeCode(light);
    if (!code)
        return false;
    const ON_3dPoint location = light.Location();
    RendererMatrix m{};
    if (*code == 0) {
        // A point light gets only a translation, with x and y swapped and each coordinate scaled:
        // location (1,2,3) at scale 100 gives 200, 100, 300 in m[12..14].
        m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m[12] = static_cast<float>(location.y) * scale;
        m[13] = static_cast<float>(location.x) * scale;
        m[14] = static_cast<float>(location.z) * scale;
    } else if (*code == 1) {
        ON_Xform rotation;
        // A spot rotates -Z onto its direction and is then moved to its location;
        // xformToRendererMatrix applies the scale.
        rotation.Rotation(ON_3dVector(0, 0, -1), light.Direction().UnitVector(), ON_3dPoint(0, 0, 0));
        m = xformToRendererMatrix(ON_Xform::TranslationTransformation(location.x, location.y, location.z) * rotation, scale);
    } else {
        const ON_3dVector length = light.Length(), width = light.Width();
        // The frame is centred halfway along the length and the width from the corner location.
        // Linear lights take length × width as z, rectangular lights their reversed direction.
        const ON_3dPoint centre = location + 0.5 * (length + width);
        const ON_3dVector x = length.UnitVector();
        ON_3dVector y = width.UnitVector();
        ON_3dVector z = *code == 2 ? ON_CrossProduct(length, width).UnitVector() : -light.Direction().UnitVector();
        // A linear light may come without a width, or with one along its length: any frame about
        // the length then does, since the light is a line.
        if (*code == 2 && !x.IsZero() && z.IsZero()) {
            y = perpendicularTo(x);
            z = ON_CrossProduct(x, y).UnitVector();
        }
        ON_Xform frame;
        frame.CameraToWorld(centre, x, y, z);
        m = xformToRendererMatrix(frame, scale);
    }
    // out is written only on success.
    std::copy(m.begin(), m.end(), out);
    return true;
}

void lightStatistics(int& count, std::vector<int>& types)
{
    count = lightCount;
    types.insert(types.end(), lightTypes.begin(), lightTypes.end());
}

void sendLights(SessionHandle session, CRhinoDoc* doc, float scale)
{
    // Reset before anything else, so a missing document reports 0 and the statistics never mix two
    // operations.
    lightCount = 0;
    lightTypes.clear();
    // Declared after the reset, so the report reads this operation's count, including on the
    // no-document return.
    LightEventGuard reportOnExit;
    if (!doc) {
        Q7_LOG_WARN("no document: no lights are sent");
        return;
    }
    scale = usableLengthFactor(scale, "send lights");
    // The renderer's version chooses the form: structured from kMinRendererVersion on, XML before
    // it.
    if (isRendererVersionAtLeast(kMinRendererVersion))
        sendLightsStructured(session, doc, scale);
    else
        sendLightsXml(session, doc, scale);
    Q7_LOG_INFO("{} lights sent", lightCount);
}

void sendLightsStructured(SessionHandle session, CRhinoDoc* doc, float scale)
{
    // Clears the renderer's lights and path names before the batch; path element "0" names the
    // document, like group "0" in the XML form.
    Q7ClearLights(session);
    Q7ClearPathElementNames(session);
    Q7SetPathElementName(session, L"0", fileNameOf(doc->GetPathName()).c_str());
    std::set<ON_UUID> seenLayers;
    forEachSentLight(*doc, [&](const SentLight& light) {
        if (seenLayers.insert(light.layer.Id()).second)
            Q7SetPathElementName(session, light.layerId.c_str(), light.layer.Name().Array());
        const wchar_t* id = light.id.c_str();
        Q7AddLight(session, id);
        Q7SetEntityStringProperty(session, kLightKind, id, L"id", id);
        Q7SetEntityStringProperty(session, kLightKind, id, L"path", (L"Lights/" + light.id).c_str());
        Q7SetEntityIntProperty(session, kLightKind, id, L"type", light.typeCode);
        Q7SetEntityStringProperty(session, kLightKind, id, L"light_name", light.name.c_str());
        Q7SetEntityFloatProperty(session, kLightKind, id, L"brightness", kBrightness);
        Q7SetEntityStringProperty(session, kLightKind, id, L"group_id", light.layerId.c_str());
        if (hasSizes(light.typeCode)) {
            const ON_Light& l = light.object.Light();
            // Sizes are computed in double, and the structured form multiplies by a further 10
            // before truncating. A width of 2.5 units at scale 100 gives 2500 here and 250 in XML.
            const double s = scale;
            Q7SetEntityFloatProperty(session, kLightKind, id, L"size_x",
                                     static_cast<float>(truncatedSize(l.Width().Length() * s * 10)));
            Q7SetEntityFloatProperty(session, kLightKind, id, L"size_y",
                                     static_cast<float>(truncatedSize(l.Length().Length() * s * 10)));
        }
        float transform[16] = {};
        // The result is ignored: every light passed here has a type code, so the transform is
        // always filled.
        lightTransform(scale, light.object.Light(), transform);
        Q7SetEntityFloatArrayProperty(session, kLightKind, id, L"transform", transform, 16);
    });
    // Sent once, after every light has been added.
    Q7SendLights(session);
}

void sendLightsXml(SessionHandle session, CRhinoDoc* doc, float scale)
{
    const std::wstring path = doc->GetPathName();
    wptree container;
    std::set<ON_UUID> seenLayers;
    forEachSentLight(*doc, [&](const SentLight& light) {
        // Layer groups hang under the document group "0", which is appended after all lights.
        if (seenLayers.insert(light.layer.Id()).second) {
            wptree group;
            group.add(L"GroupId", light.layerId);
            group.add(L"ParentGroupId", L"0");
            group.add(L"GroupName", std::wstring(light.layer.Name().Array()));
            container.add_child(L"LightGroup", group);
        }
        wptree source;
        source.add(L"UpdateMode", L"0");
        source.add(L"LightId", light.id);
        source.add(L"ParentGroupId", light.layerId);
        source.add(L"LightName", light.name);
        source.add(L"type", std::to_wstring(light.typeCode));
        source.add(L"Brightness", L"40");
        if (hasSizes(light.typeCode)) {
            const ON_Light& l = light.object.Light();
            const double s = scale;
            source.add(L"SizeX", std::to_wstring(truncatedSize(l.Width().Length() * s)));
            source.add(L"SizeY", std::to_wstring(truncatedSize(l.Length().Length() * s)));
        }
        float transform[16] = {};
        lightTransform(scale, light.object.Light(), transform);
        // The 16 floats become one comma-separated text; widening it char by char suffices because
        // fmt writes ASCII here.
        const std::string text = fmt::format("{}", fmt::join(transform, transform + 16, ","));
        source.add(L"Transform", std::wstring(text.begin(), text.end()));
        container.add_child(L"LightSource", source);
    });
    wptree documentGroup;
    documentGroup.add(L"GroupId", L"0");
    documentGroup.add(L"ParentGroupId", L"");
    documentGroup.add(L"GroupName", fileNameOf(path));
    container.add_child(L"LightGroup", documentGroup);

    wptree root;
    root.add_child(L"Root", container);
    std::wostringstream xml;
    // No indentation characters, and utf-8 named as the declared encoding.
    boost::property_tree::write_xml(xml, root, boost::property_tree::xml_writer_make_settings<std::wstring>(L' ', 0, L"utf-8"));
    // The document path goes along as its own argument, besides naming group "0".
    SendLightsDataXml(session, path.c_str(), xml.str().c_str());
}
