/*
 * A face is valid when all four indices are in range, the first three differ, and for a quad the
 * fourth differs from the first two.
 */
#include "opennurbs_mesh_face.h"

bool ON_MeshFace::IsValid(int vertexCount) const
{
    for (int i : vi)
        if (i < 0 || i >= vertexCount)
            return false;
    if (vi[0] == vi[1] || vi[1] == vi[2] || vi[0] == vi[2])
        return false;
    return IsTriangle() || (vi[3] != vi[0] && vi[3] != vi[1]);
}
