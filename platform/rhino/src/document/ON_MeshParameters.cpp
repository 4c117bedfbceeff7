/*
 * Defines three preset mesh parameter sets. makeParameters builds each one from a relative
 * tolerance, a minimum grid count and a refine flag; every other field keeps its default.
 */
#include "opennurbs_mesh_parameters.h"

namespace {

ON_MeshParameters makeParameters(double relativeTolerance, int gridMinCount, bool refine)
{
    ON_MeshParameters parameters;
    parameters.m_relative_tolerance = relativeTolerance;
    parameters.m_grid_min_count = gridMinCount;
    parameters.m_refine = refine;
    return parameters;
}

} // namespace

const ON_MeshParameters ON_MeshParameters::DefaultMesh = makeParameters(0.0, 16, true);
const ON_MeshParameters ON_MeshParameters::FastRenderMesh = makeParameters(0.0, 16, false);
const ON_MeshParameters ON_MeshParameters::QualityRenderMesh = makeParameters(0.01, 64, true);
