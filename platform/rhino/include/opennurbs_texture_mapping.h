// How texture coordinates are computed from positions and normals (ON_Mesh::SetTextureCoordinatesEx).
// A point P and normal N are first taken into the mapping's space by m_Pxyz and m_Nxyz; there the
// primitive is canonical:
//   plane    (u, v, w) = (x, y, z); the unit square [0,1] x [0,1] at z = 0 holds the image once;
//   box      the cube [-1,1]^3; each side holds the whole image, seen from outside;
//   sphere   the unit sphere at the origin: u = longitude / 2pi, v = latitude from the south pole / pi;
//   cylinder axis z, radius 1, from z = -1 to z = 1: u = angle / 2pi, v = (z + 1) / 2; with caps,
//            points whose normal is closer to the axis take the planar (x + 1) / 2, (y + 1) / 2;
//   ocs      like the plane mapping, in the object's own frame;
//   srfp     the mesh's surface parameters (ON_Mesh::m_S).
// Finally m_uvw transforms (u, v, w). Mesh, surface and brep primitives are not evaluated.
#pragma once

#include "opennurbs_model_component.h"
#include "opennurbs_xform.h"

class ON_TextureMapping : public ON_ModelComponent {
public:
    enum class TYPE : unsigned char {
        no_mapping = 0,
        srfp_mapping = 1,
        plane_mapping = 2,
        cylinder_mapping = 3,
        sphere_mapping = 4,
        box_mapping = 5,
        mesh_mapping_primitive = 6,
        srf_mapping_primitive = 7,
        brep_mapping_primitive = 8,
        ocs_mapping = 9
    };

    TYPE m_type = TYPE::no_mapping;
    // Cylinder: the two ends get planar coordinates.
    bool m_bCapped = false;
    // World point to mapping space.
    ON_Xform m_Pxyz;
    // World normal to mapping space (the surface-normal transform of m_Pxyz).
    ON_Xform m_Nxyz;
    // Applied to (u, v, w) last.
    ON_Xform m_uvw;

    // Setters that place the canonical primitive in the world. The axes must be non-zero and
    // orthogonal (ON_IsOrthogonalFrame); they set m_type, m_Pxyz and m_Nxyz and keep m_uvw.
    // Plane: the rectangle origin + [0, dx] * unit(xAxis) + [0, dy] * unit(yAxis) holds the image
    // once; w runs along xAxis x yAxis over dz.
    bool SetPlaneMapping(const ON_3dPoint& origin, const ON_3dVector& xAxis, const ON_3dVector& yAxis, double dx,
                         double dy, double dz);
    // Box: centre and half sizes along unit(xAxis), unit(yAxis), their cross product.
    bool SetBoxMapping(const ON_3dPoint& centre, const ON_3dVector& xAxis, const ON_3dVector& yAxis, double hx,
                       double hy, double hz);
    // Sphere: centre and radius; the poles lie on the world z direction.
    bool SetSphereMapping(const ON_3dPoint& centre, double radius);
    // Cylinder: the axis runs from baseCentre along unit(axis) over height.
    bool SetCylinderMapping(const ON_3dPoint& baseCentre, const ON_3dVector& axis, double radius, double height,
                            bool capped);

    // Whether SetTextureCoordinatesEx can evaluate this type.
    bool IsEvaluated() const;
};
