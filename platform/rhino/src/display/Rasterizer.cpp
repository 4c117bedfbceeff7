/*
 * Software z-buffer rasterizer. The constructor allocates a depth buffer cleared to infinity and a
 * float colour buffer filled with the background. drawMesh projects a mesh's vertices to screen
 * space and splits its faces into triangles, and drawTriangle writes every covered pixel that is
 * nearer than its stored depth, with the colour scaled by the light. resolve then averages square
 * blocks of samples into a dib. Lighting is ambient plus two-sided diffuse from one direction,
 * either per face or, with smooth shading and vertex normals, per vertex and interpolated.
 */
#include "Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rhinodisplay {

namespace {

// Ambient plus the full diffuse term is 1, so a face turned straight to the light gets its whole
// colour and an edge-on face gets a quarter of it.
constexpr float ambient = 0.25f;
constexpr float diffuse = 0.75f;

// Cofactors of the linear part: normals under the transform (up to a positive factor when the
// determinant is positive; lighting is two-sided, so the sign does not matter).
void normalMatrix(const ON_Xform& x, double n[3][3])
{
    const auto& m = x.m_xform;
    n[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    n[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    n[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    n[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    n[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    n[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    n[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    n[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    n[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
}

// Maps an object normal through the cofactor matrix and returns ambient + diffuse * |cos|. Normal
// (0,0,1) under the identity, with light (0,0,-1), gives 0.25 + 0.75 * 1 = 1.
float lightFor(const double n[3][3], double x, double y, double z, const ON_3dVector& light)
{
    const double wx = n[0][0] * x + n[0][1] * y + n[0][2] * z;
    const double wy = n[1][0] * x + n[1][1] * y + n[1][2] * z;
    const double wz = n[2][0] * x + n[2][1] * y + n[2][2] * z;
    const double length = std::sqrt(wx * wx + wy * wy + wz * wz);
    // A zero or NaN normal, such as one from a degenerate face, gets ambient light only.
    if (!(length > 0.0))
        return ambient;
    const double d = std::fabs(wx * light.x + wy * light.y + wz * light.z) / length;
    return ambient + diffuse * static_cast<float>(d);
}

} // namespace

Rasterizer::Rasterizer(int width, int height, const ON_Xform& worldToClip, const ON_3dVector& lightDirection,
                       bool smoothShading, const ON_Color& background)
    : m_width(width), m_height(height), m_worldToClip(worldToClip), m_light(lightDirection), m_smooth(smoothShading)
{
    const double length = m_light.Length();
    // A zero light direction falls back to (0,0,-1).
    m_light = length > 0.0 ? m_light * (1.0 / length) : ON_3dVector(0.0, 0.0, -1.0);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Infinity lets the first fragment drawn at any finite depth win.
    m_depth.assign(count, std::numeric_limits<float>::infinity());
    m_color.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        m_color[3 * i] = static_cast<float>(background.Red());
        m_color[3 * i + 1] = static_cast<float>(background.Green());
        m_color[3 * i + 2] = static_cast<float>(background.Blue());
    }
}

void Rasterizer::drawMesh(const ON_Mesh& mesh, const ON_Xform& xform, const ON_Color& color)
{
    const int vertexCount = mesh.VertexCount();
    if (vertexCount == 0 || mesh.FaceCount() == 0)
        return;
    // One matrix from object to clip space; xform applies first.
    const ON_Xform toClip = m_worldToClip * xform;
    const auto& p = toClip.m_xform;
    double normals[3][3];
    normalMatrix(xform, normals);
    // Smooth shading needs vertex normals: without them, faces are lit flat even when smoothing is
    // on.
    const bool smooth = m_smooth && mesh.HasVertexNormals();

    // The vertex cache is reused from mesh to mesh and resized to fit this one.
    m_vertices.resize(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const ON_3fPoint& v = mesh.m_V[i];
        const double cx = p[0][0] * v.x + p[0][1] * v.y + p[0][2] * v.z + p[0][3];
        const double cy = p[1][0] * v.x + p[1][1] * v.y + p[1][2] * v.z + p[1][3];
        const double cz = p[2][0] * v.x + p[2][1] * v.y + p[2][2] * v.z + p[2][3];
        const double cw = p[3][0] * v.x + p[3][1] * v.y + p[3][2] * v.z + p[3][3];
        ScreenVertex& s = m_vertices[static_cast<size_t>(i)];
        // Only positive w and z >= -w are required; x and y are not clipped here but left to the
        // pixel bounds in drawTriangle. A triangle with any unusable corner is skipped whole, not
        // clipped.
        s.usable = cw > 1e-12 && cz >= -cw && std::isfinite(cx) && std::isfinite(cy) && std::isfinite(cz);
        if (!s.usable)
            continue;
        // Maps -1..1 to pixels with y flipped: on an 800-wide buffer, x = 0 lands at 400, and y =
        // 1 lands on row 0.
        s.x = static_cast<float>((cx / cw * 0.5 + 0.5) * m_width);
        s.y = static_cast<float>((0.5 - cy / cw * 0.5) * m_height);
        // Depth is clip z over w; the depth test keeps smaller values.
        s.z = static_cast<float>(cz / cw);
        if (smooth) {
            const ON_3fVector& n = mesh.m_N[i];
            s.light = lightFor(normals, n.x, n.y, n.z, m_light);
        }
    }

    const float base[3] = {static_cast<float>(color.Red()), static_cast<float>(color.Green()),
                           static_cast<float>(color.Blue())};
    for (const ON_MeshFace& face : mesh.m_F) {
        // A face with any corner index outside the vertex array is skipped.
        const int corners = face.IsTriangle() ? 3 : 4;
        bool inside = true;
        for (int k = 0; k < corners; ++k)
            inside = inside && face.vi[k] >= 0 && face.vi[k] < vertexCount;
        if (!inside)
            continue;
        // Fan split: quad (0,1,2,3) becomes triangles (0,1,2) and (0,2,3), and a triangle yields
        // just one.
        for (int t = 0; t < corners - 2; ++t) {
            const int i0 = face.vi[0], i1 = face.vi[t + 1], i2 = face.vi[t + 2];
            const ScreenVertex& a = m_vertices[static_cast<size_t>(i0)];
            const ScreenVertex& b = m_vertices[static_cast<size_t>(i1)];
            const ScreenVertex& c = m_vertices[static_cast<size_t>(i2)];
            if (!a.usable || !b.usable || !c.usable)
                continue;
            if (smooth) {
                // Each corner already carries its own light from the vertex loop, and drawTriangle
                // interpolates between them.
                drawTriangle(a, b, c, base);
                continue;
            }
            const ON_3fPoint &pa = mesh.m_V[i0], &pb = mesh.m_V[i1], &pc = mesh.m_V[i2];
            // The flat normal is the cross product of two edges in object space, so mesh face
            // normals are not needed. Its sign does not matter, because lighting is two-sided.
            const double ux = pb.x - pa.x, uy = pb.y - pa.y, uz = pb.z - pa.z;
            const double vx = pc.x - pa.x, vy = pc.y - pa.y, vz = pc.z - pa.z;
            const float light = lightFor(normals, uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx, m_light);
            // The copies carry the face light, so the interpolated light is the same across the
            // whole triangle.
            ScreenVertex fa = a, fb = b, fc = c;
            fa.light = fb.light = fc.light = light;
            drawTriangle(fa, fb, fc, base);
        }
    }
}

void Rasterizer::drawTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const float rgb[3])
{
    // Twice the signed screen area. A degenerate or edge-on triangle draws nothing.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!(std::fabs(area) > 1e-12f))
        return;
    // The triangle's bounds, clamped to the buffer, so pixels outside the buffer are never
    // visited.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    if (x0 > x1 || y0 > y1)
        return;
    const float inv = 1.0f / area;
    for (int y = y0; y <= y1; ++y) {
        // Pixels are sampled at their centres.
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            // Barycentric weights; all of one sign inside, whatever the winding.
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
            // The three weights sum to 1.
            const float w2 = 1.0f - w0 - w1;
            // A centre lying exactly on a shared edge passes for both triangles; at equal depth,
            // the first one drawn keeps the pixel because the depth test is strict.
            if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f)
                continue;
            // Depth and light are interpolated linearly in screen space, without perspective
            // correction.
            const float z = w0 * a.z + w1 * b.z + w2 * c.z;
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x);
            if (!(z < m_depth[i]))
                continue;
            m_depth[i] = z;
            const float light = w0 * a.light + w1 * b.light + w2 * c.light;
            m_color[3 * i] = rgb[0] * light;
            m_color[3 * i + 1] = rgb[1] * light;
            m_color[3 * i + 2] = rgb[2] * light;
        }
    }
}

void Rasterizer::resolve(CRhinoDib& dib, int samplesPerSide) const
{
    const int s = std::max(1, samplesPerSide);
    // Integer division: DrawToDib passes exact multiples, so 1600x1200 samples at s = 2 give an
    // 800x600 dib.
    const int width = m_width / s, height = m_height / s;
    if (dib.Width() != width || dib.Height() != height)
        dib.CreateDib(width, height, 24, false);
    // Each output channel is the mean of s*s samples: with s = 2, the sum of four samples times
    // 0.25.
    const float scale = 1.0f / static_cast<float>(s * s);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = dib.Row(y);
        for (int x = 0; x < width; ++x) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (int sy = 0; sy < s; ++sy)
                for (int sx = 0; sx < s; ++sx) {
                    const size_t i = static_cast<size_t>(y * s + sy) * static_cast<size_t>(m_width) +
                                     static_cast<size_t>(x * s + sx);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += m_color[3 * i + static_cast<size_t>(k)];
                }
            // The dib stores blue, green, red.
            for (int k = 0; k < 3; ++k)
                row[3 * x + (2 - k)] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[k] * scale), 0L, 255L));
        }
    }
}

} // namespace rhinodisplay
