#include "opennurbs_texture_mapping.h"

bool ON_TextureMapping::SetPlaneMapping(const ON_3dPoint& origin, const ON_3dVector& xAxis, const ON_3dVector& yAxis,
                                        double dx, double dy, double dz)
{
    return false;
}

bool ON_TextureMapping::SetBoxMapping(const ON_3dPoint& centre, const ON_3dVector& xAxis, const ON_3dVector& yAxis,
                                      double hx, double hy, double hz)
{
    return false;
}

bool ON_TextureMapping::SetSphereMapping(const ON_3dPoint& centre, double radius) { return false; }

bool ON_TextureMapping::SetCylinderMapping(const ON_3dPoint& baseCentre, const ON_3dVector& axis, double radius,
                                           double height, bool capped)
{
    return false;
}

bool ON_TextureMapping::IsEvaluated() const
{
    switch (m_type) {
    case TYPE::srfp_mapping:
    case TYPE::plane_mapping:
    case TYPE::cylinder_mapping:
    case TYPE::sphere_mapping:
    case TYPE::box_mapping:
    case TYPE::ocs_mapping:
        return true;
    default:
        return false;
    }
}
