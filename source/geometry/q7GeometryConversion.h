// Conversions into the renderer's frame: its X and Y are Rhino's Y and X, its lengths come scaled
// by the caller's factor, its numbers are floats. Pure functions: any thread.
#pragma once

#include <array>

#include "opennurbs.h"

// 16 floats, column-major: entry 4c + r holds row r of column c.
using RendererMatrix = std::array<float, 16>;
// The identity: the placement of a node that adds none of its own.
inline constexpr RendererMatrix kIdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Location (Y, X, Z) times the length factor, direction (Y, X, Z) snapped, up (Y, X, Z).
using RendererCamera = std::array<float, 9>;

// Entries closer than this to 0 or 1 snap to 0 or 1.
inline constexpr double kSnapTolerance = 2.3283064365386963e-10;  // 2^-32

// P·m·P with P exchanging the first two axes; the translation scaled by s.
RendererMatrix xformToRendererMatrix(const ON_Xform& m, float s);
// m itself, column by column; the translation scaled by s.
RendererMatrix xformToRendererMatrixNoSwap(const ON_Xform& m, float s);

// Fills the camera and, by projection, the field of view in degrees; fov keeps the caller's
// preset when no projection rule applies.
void viewportToCamera(const ON_Viewport& vp, RendererCamera& out, float& fov, float s);

// A translation with a rotation and a scale along the rotated axes, without shear.
bool isShearFree(const ON_Xform& m);

// Decomposes the snapped m into m = T·R·Q·diag(L)·Qᵀ. A failed decomposition is not reported:
// callers preset the outputs.
void snapAndDecomposeAffine(ON_Xform m, ON_3dVector& T, ON_Xform& R, ON_Xform& Q, ON_3dVector& L);

// Every entry within the tolerance of 0 becomes 0, then within the tolerance of 1 becomes 1.
void snapXform(ON_Xform& m);
