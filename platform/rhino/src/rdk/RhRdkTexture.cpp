/*
 * Maps world points to texture coordinates by projecting onto the world plane the normal faces
 * most. It also copies the texture's file and mapping settings into a simulation.
 */
#include "RhRdkTexture.h"

#include <cmath>

ON_3dPoint CRhRdkTexture::WcsBoxMapping(const ON_3dPoint& p, const ON_3dVector& n) const
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    ON_3dPoint uv(0.0, 0.0, 0.0);
    // Ties go to x first, then y: a normal (1,1,0) projects along x to (p.y, p.z). The sign test
    // flips u on sides that face the negative direction.
    if (ax >= ay && ax >= az)
        uv = ON_3dPoint(n.x >= 0.0 ? p.y : -p.y, p.z, 0.0);
    else if (ay >= az)
        uv = ON_3dPoint(n.y >= 0.0 ? -p.x : p.x, p.z, 0.0);
    else
        uv = ON_3dPoint(n.z >= 0.0 ? p.x : -p.x, p.y, 0.0);
    return LocalMappingTransform() * uv;
}

bool CRhRdkTexture::SimulateTexture(CRhRdkSimulatedTexture& simulation, int, int, const CRhinoObject*) const
{
    simulation.SetFilename(m_filename);
    simulation.SetLocalMappingTransform(LocalMappingTransform());
    simulation.SetMappingChannel(MappingChannel());
    // The simulation is filled even without a file; the false result only reports the empty file
    // name.
    return !m_filename.IsEmpty();
}
