// ON_Mesh::SetTextureCoordinatesEx: texture coordinates from a texture mapping, with the seam
// check that gives faces crossing a seam or a side boundary vertices of their own.
#include "opennurbs_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "opennurbs_defines.h"
#include "opennurbs_texture_mapping.h"

namespace {

using TYPE = ON_TextureMapping::TYPE;

constexpr double kTwoPi = 2.0 * ON_PI;

// A chart is the part of the primitive a point is projected onto: the six box sides (+x, -x, +y,
// -y, +z, -z), the side and the two caps of a cylinder, or the single chart of the other types.
enum Chart : int { kWhole = 0, kCylinderTop = 1, kCylinderBottom = 2 };

struct Uvw {
    double u = 0.0, v = 0.0, w = 0.0;
};

bool wraps(TYPE type, int chart)
{
    return type == TYPE::sphere_mapping || (type == TYPE::cylinder_mapping && chart == kWhole);
}

double longitude(double x, double y)
{
    double a = std::atan2(y, x);
    if (a < 0.0)
        a += kTwoPi;
    const double u = a / kTwoPi;
    return u >= 1.0 ? 0.0 : u;
}

int dominantAxisSide(const ON_3dVector& d)
{
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x >= 0.0 ? 0 : 1;
    if (ay >= az)
        return d.y >= 0.0 ? 2 : 3;
    return d.z >= 0.0 ? 4 : 5;
}

// The chart a point (mapping space) with normal n (mapping space, may be zero) falls on.
int chooseChart(const ON_TextureMapping& mapping, const ON_3dPoint& q, const ON_3dVector& n)
{
    if (mapping.m_type == TYPE::box_mapping)
        return dominantAxisSide(n.IsZero() ? (q - ON_3dPoint::Origin) : n);
    if (mapping.m_type == TYPE::cylinder_mapping && mapping.m_bCapped) {
        // A cap when the normal (or, without one, the point) leans more along the axis than away from it.
        const ON_3dVector d = n.IsZero() ? (q - ON_3dPoint::Origin) : n;
        if (std::fabs(d.z) > std::hypot(d.x, d.y))
            return d.z > 0.0 ? kCylinderTop : kCylinderBottom;
    }
    return kWhole;
}

// (u, v, w) of a mapping-space point on the given chart, before m_uvw.
Uvw evaluateOnChart(TYPE type, const ON_3dPoint& q, int chart)
{
    const double x = q.x, y = q.y, z = q.z;
    switch (type) {
    case TYPE::plane_mapping:
    case TYPE::ocs_mapping:
        return {x, y, z};
    case TYPE::box_mapping:
        // Each side seen from outside, u to the right, v up.
        switch (chart) {
        case 0: return {(1.0 + y) / 2.0, (1.0 + z) / 2.0, x};
        case 1: return {(1.0 - y) / 2.0, (1.0 + z) / 2.0, -x};
        case 2: return {(1.0 - x) / 2.0, (1.0 + z) / 2.0, y};
        case 3: return {(1.0 + x) / 2.0, (1.0 + z) / 2.0, -y};
        case 4: return {(1.0 + x) / 2.0, (1.0 + y) / 2.0, z};
        default: return {(1.0 + x) / 2.0, (1.0 - y) / 2.0, -z};
        }
    case TYPE::sphere_mapping: {
        const double r = std::sqrt(x * x + y * y + z * z);
        if (r == 0.0)
            return {};
        const double latitude = std::asin(std::clamp(z / r, -1.0, 1.0));
        return {longitude(x, y), (latitude + 0.5 * ON_PI) / ON_PI, r};
    }
    case TYPE::cylinder_mapping:
        if (chart == kCylinderTop)
            return {(1.0 + x) / 2.0, (1.0 + y) / 2.0, z};
        if (chart == kCylinderBottom)
            return {(1.0 + x) / 2.0, (1.0 - y) / 2.0, -z};
        return {longitude(x, y), (z + 1.0) / 2.0, std::hypot(x, y)};
    default:
        return {};
    }
}

ON_2fPoint applyUvw(const ON_Xform& uvw, const Uvw& t)
{
    const ON_3dPoint p = uvw * ON_3dPoint(t.u, t.v, t.w);
    return {float(p.x), float(p.y)};
}

} // namespace

bool ON_Mesh::SetTextureCoordinatesEx(const ON_TextureMapping& mapping, const ON_Xform* meshXform, bool lazy,
                                      bool seamCheck)
{
    const TYPE type = mapping.m_type;
    if (!mapping.IsEvaluated() || !mapping.m_Pxyz.IsValid() || !mapping.m_Nxyz.IsValid() || !mapping.m_uvw.IsValid())
        return false;
    if (type == TYPE::srfp_mapping && !HasSurfaceParameters())
        return false;
    const ON_Xform objectXform = meshXform ? *meshXform : ON_Xform::IdentityTransformation;
    if (lazy && m_Ttag.set && HasTextureCoordinates() && m_Ttag.mappingId == mapping.Id() &&
        m_Ttag.mappingType == int(type) && m_Ttag.capped == mapping.m_bCapped && m_Ttag.Pxyz == mapping.m_Pxyz &&
        m_Ttag.Nxyz == mapping.m_Nxyz && m_Ttag.uvw == mapping.m_uvw && m_Ttag.meshXform == objectXform)
        return true;

    // Positions and normals as they were when the mapping was attached, in mapping space.
    ON_Xform toOriginal = ON_Xform::IdentityTransformation;
    if (meshXform && !meshXform->IsIdentity()) {
        toOriginal = *meshXform;
        if (!toOriginal.Invert())
            return false;
    }
    // ON_Mesh::Transform turns normals over with a mirror (they follow the winding); undo that too.
    ON_Xform originalNormals;
    if (toOriginal.GetSurfaceNormalXform(originalNormals) < 0.0)
        originalNormals = ON_Xform(-1.0) * originalNormals;
    const ON_Xform pointXform = mapping.m_Pxyz * toOriginal;
    const ON_Xform normalXform = mapping.m_Nxyz * originalNormals;

    const int vertexCount = VertexCount();
    const bool hasNormals = HasVertexNormals();
    std::vector<ON_3dPoint> q(static_cast<size_t>(vertexCount));
    std::vector<int> chart(static_cast<size_t>(vertexCount), kWhole);
    std::vector<Uvw> t(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        q[i] = pointXform * Vertex(i);
        const ON_3dVector n = hasNormals ? normalXform * ON_3dVector(m_N[i]) : ON_3dVector();
        chart[i] = chooseChart(mapping, q[i], n);
        t[i] = type == TYPE::srfp_mapping ? Uvw{m_S[i].x, m_S[i].y, 0.0} : evaluateOnChart(type, q[i], chart[i]);
    }

    if (seamCheck && type != TYPE::srfp_mapping) {
        // (vertex, chart, whether u moved past 1) -> the vertex that carries those coordinates.
        std::map<std::tuple<int, int, bool>, int> copies;
        auto vertexFor = [&](int vi, int wantedChart, bool shifted) -> int {
            if (wantedChart == chart[vi] && !shifted)
                return vi;
            const auto key = std::make_tuple(vi, wantedChart, shifted);
            if (const auto it = copies.find(key); it != copies.end())
                return it->second;
            Uvw value = evaluateOnChart(type, q[vi], wantedChart);
            if (shifted)
                value.u += 1.0;
            const int copy = static_cast<int>(q.size());
            q.push_back(q[vi]);
            chart.push_back(wantedChart);
            t.push_back(value);
            copies.emplace(key, copy);
            return copy;
        };
        for (ON_MeshFace& f : m_F) {
            if (!f.IsValid(vertexCount))
                continue;
            const int corners = f.IsTriangle() ? 3 : 4;
            int faceChart = chart[f.vi[0]];
            if (type == TYPE::box_mapping || (type == TYPE::cylinder_mapping && mapping.m_bCapped)) {
                const ON_3dPoint& a = q[f.vi[0]];
                const ON_3dPoint& b = q[f.vi[1]];
                const ON_3dPoint& c = q[f.vi[2]];
                const ON_3dPoint& d = q[f.vi[3]];
                const ON_3dVector normal = corners == 3 ? ON_CrossProduct(b - a, c - a) : ON_CrossProduct(c - a, d - b);
                if (!normal.IsZero())
                    faceChart = chooseChart(mapping, a, normal);
            }
            double uMin = 2.0, uMax = -2.0;
            if (wraps(type, faceChart))
                for (int k = 0; k < corners; ++k) {
                    const double u = evaluateOnChart(type, q[f.vi[k]], faceChart).u;
                    uMin = std::min(uMin, u), uMax = std::max(uMax, u);
                }
            const bool straddles = uMax - uMin > 0.5;
            for (int k = 0; k < corners; ++k) {
                const int vi = f.vi[k];
                const bool shift = straddles && evaluateOnChart(type, q[vi], faceChart).u < 0.5;
                f.vi[k] = vertexFor(vi, faceChart, shift);
            }
            if (corners == 3)
                f.vi[3] = f.vi[2];
        }
        // The copies share position, normal and surface parameters with their originals.
        std::vector<std::pair<int, int>> order;
        for (const auto& [key, copy] : copies)
            order.emplace_back(copy, std::get<0>(key));
        std::sort(order.begin(), order.end());
        const bool hasParameters = HasSurfaceParameters();
        const bool hasDouble = HasDoublePrecisionVertices();
        for (const auto& [copy, original] : order) {
            m_V.Append(m_V[original]);
            if (hasNormals)
                m_N.Append(m_N[original]);
            if (hasParameters)
                m_S.Append(m_S[original]);
        }
        if (hasDouble) {
            std::scoped_lock lock(m_dV_mutex);
            for (const auto& [copy, original] : order)
                m_dV.Append(m_dV[original]);
        }
    }

    m_T.Empty();
    for (const Uvw& value : t)
        m_T.Append(applyUvw(mapping.m_uvw, value));
    m_Ttag = {true, mapping.Id(), int(type), mapping.m_bCapped, mapping.m_Pxyz, mapping.m_Nxyz, mapping.m_uvw,
              objectXform};
    return true;
}
