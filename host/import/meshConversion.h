// assimp meshes as openNURBS meshes.
#pragma once

#include <memory>

#include <assimp/mesh.h>

#include "opennurbs.h"

namespace rhinoimport {

// Triangles and quads with positions, normals and the first set of texture coordinates; faces
// of other sizes or with indices outside the mesh are left out. Null when no face is left (a
// mesh of points or lines).
std::unique_ptr<ON_Mesh> convertMesh(const aiMesh& mesh);

} // namespace rhinoimport
