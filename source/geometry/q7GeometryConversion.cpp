/*
 * Converts openNURBS transforms and viewports into the renderer's float matrices and camera,
 * exchanging the first two axes and scaling translations by the caller's length factor. It also
 * tests transforms for shear. Entries are snapped to 0 or 1 with kSnapTolerance before
 * decomposition. The decomposition comes from the host, or from decomposeAffine on the Rhino 6
 * build.
 */
#include "q7GeometryConversion.h"

#include <cmath>

#include "q7AffineDecomposition.h"

namespace {

// Rounds to float first, then zeroes anything within the tolerance, so a component of 1e-12 is
// sent as 0.
float snapFloat(double v)
{
    const float f = static_cast<float>(v);
    return std::fabs(f) <= static_cast<float>(kSnapTolerance) ? 0.0f : f;
}

// The Rhino 6 host has no decomposition of its own.
bool decompose(const ON_Xform& m, ON_3dVector& T, ON_Xform& R, ON_Xform& Q, ON_3dVector& L)
{
#if Q7_RHINO_VERSION == 6
    return decomposeAffine(m, T, R, Q, L);
#else
    return m.DecomposeAffine(T, R, Q, L);
#endif
}

} // namespace

void snapXform(ON_Xform& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Both tests run on each entry, but no entry can pass both, since the tolerance is far
            // below 0.5.
            if (std::fabs(m[i][j]) < kSnapTolerance)
                m[i][j] = 0.0;
            if (std::fabs(1.0 - m[i][j]) < kSnapTolerance)
                m[i][j] = 1.0;
        }
}

RendererMatrix xformToRendererMatrix(const ON_Xform& m, float s)
{
    const double sd = s;
    // Rows 0 and 1 and columns 0 and 1 are both exchanged, and only entries 12 to 14 are scaled.
    // For example, a translation (1, 2, 3) with s = 10 gives (20, 10, 30).
    return {static_cast<float>(m[1][1]), static_cast<float>(m[0][1]), static_cast<float>(m[2][1]),
            static_cast<float>(m[3][1]), static_cast<float>(m[1][0]), static_cast<float>(m[0][0]),
            static_cast<float>(m[2][0]), static_cast<float>(m[3][0]), static_cast<float>(m[1][2]),
            static_cast<float>(m[0][2]), static_cast<float>(m[2][2]), static_cast<float>(m[3][2]),
            static_cast<float>(sd * m[1][3]), static_cast<float>(sd * m[0][3]), static_cast<float>(sd * m[2][3]),
            static_cast<float>(m[3][3])};
}

RendererMatrix xformToRendererMatrixNoSwap(const ON_Xform& m, float s)
{
    const double sd = s;
    RendererMatrix out{};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            out[static_cast<size_t>(4 * c + r)] = static_cast<float>(m[r][c]);
    // The bottom-row entries m[3][0..2] were copied unscaled by the loop; only the translation
    // column is scaled.
    out[12] = static_cast<float>(sd * m[0][3]);
    out[13] = static_cast<float>(sd * m[1][3]);
    out[14] = static_cast<float>(sd * m[2][3]);
    out[15] = static_cast<float>(m[3][3]);
    return out;
}

void viewportToCamera(const ON_Viewport& vp, RendererCamera& out, float& fov, float s)
{
    const double sd = s;
    const ON_3dPoint location = vp.CameraLocation();
    // Location, direction and up are each stored as (Y, X, Z); only direction is snapped.
    out[1] = static_cast<float>(sd * location.x);
    out[0] = static_cast<float>(sd * location.y);
    out[2] = static_cast<float>(sd * location.z);
    const ON_3dVector direction = vp.CameraDirection();
    out[4] = snapFloat(direction.x);
    out[3] = snapFloat(direction.y);
    out[5] = snapFloat(direction.z);
    const ON_3dVector up = vp.CameraUp();
    out[7] = static_cast<float>(up.x);
    out[6] = static_cast<float>(up.y);
    out[8] = static_cast<float>(up.z);

    double halfDiagonal = 0.0, halfVertical = 0.0, halfHorizontal = 0.0;
    if (vp.IsPerspectiveProjection()) {
        vp.GetCameraAngle(&halfDiagonal, &halfVertical, &halfHorizontal);
        // The full horizontal angle: a half angle of 30 degrees gives 60.
        fov = static_cast<float>(ON_DegreesFromRadians(2.0 * halfHorizontal));
    }
    if (vp.IsParallelProjection()) {
        // Back the camera off so that a 5-degree perspective covers the frustum's width at the target.
        fov = 5.0f;
        const ON_3dVector d = direction.UnitVector();
        // With target distance 100 and frustum width 20, back = 100 − 10 / tan(2.5°) ≈ −129, so
        // the camera moves about 129 units behind its location (times sd).
        const double back = (vp.TargetDistance(true) - 0.5 * vp.FrustumWidth() / std::tan(ON_RadiansFromDegrees(fov) * 0.5)) * sd;
        out[1] = static_cast<float>(static_cast<double>(out[1]) + d.x * back);
        out[0] = static_cast<float>(static_cast<double>(out[0]) + d.y * back);
        out[2] = static_cast<float>(static_cast<double>(out[2]) + d.z * back);
    }
    // Checked last, so for a viewport that also reports perspective, the vertical angle replaces
    // the horizontal one.
    if (vp.IsTwoPointPerspectiveProjection()) {
        vp.GetCameraAngle(&halfDiagonal, &halfVertical, &halfHorizontal);
        fov = static_cast<float>(ON_DegreesFromRadians(2.0 * halfVertical));
    }
}

bool isShearFree(const ON_Xform& m)
{
    const ON_3dVector X(m[0][0], m[0][1], m[0][2]);
    const ON_3dVector Y(m[1][0], m[1][1], m[1][2]);
    const ON_3dVector Z(m[2][0], m[2][1], m[2][2]);
    if (!ON_IsOrthogonalFrame(X, Y, Z))
        return false;
    ON_Xform snapped = m;
    snapXform(snapped);
    ON_3dVector T, L;
    ON_Xform R, Q;
    // Q must be exactly the identity: scale axes turned away from the frame's own count as shear.
    if (!decompose(snapped, T, R, Q, L) || !Q.IsIdentity(0.0))
        return false;
    return L.IsValid() && std::fabs(1.0 - R.Determinant()) < kSnapTolerance;
}

// m is taken by value, so the caller's transform is not snapped. A false from decompose is
// dropped.
void snapAndDecomposeAffine(ON_Xform m, ON_3dVector& T, ON_Xform& R, ON_Xform& Q, ON_3dVector& L)
{
    snapXform(m);
    decompose(m, T, R, Q, L);
}
