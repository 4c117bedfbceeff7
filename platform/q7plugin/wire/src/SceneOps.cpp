/*
 * Two helpers for scene data: a named-property update and a non-owning view of a mesh.
 */
#include "q7wire/SceneOps.h"

#include <algorithm>

namespace q7wire {

void MaterialState::set(const std::string& name, PropertyValue value)
{
    // An existing name gets its new value in place, so names stay unique and keep their first
    // position.
    auto it = std::find_if(properties.begin(), properties.end(),
                           [&](const MaterialProperty& p) { return p.name == name; });
    if (it != properties.end())
        it->value = std::move(value);
    else
        properties.push_back({name, std::move(value)});
}

// The view points into the mesh's vectors, and empty normals or UVs become null.
MeshView viewOf(const MeshData& mesh)
{
    return {mesh.kind,
            mesh.material,
            mesh.flags,
            mesh.vertexCount,
            mesh.positions.data(),
            mesh.normals.empty() ? nullptr : mesh.normals.data(),
            mesh.uvs.empty() ? nullptr : mesh.uvs.data(),
            static_cast<uint32_t>(mesh.indices.size()),
            mesh.indices.data()};
}

} // namespace q7wire
