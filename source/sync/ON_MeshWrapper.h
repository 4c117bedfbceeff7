// A render mesh on its way from a scene walker to the mesh sender: the mesh the document (or a
// custom render-mesh provider) owns, and the editable copy the sender may make of it.
#pragma once

#include <memory>
#include <variant>

#include "opennurbs.h"

class ON_MeshWrapper {
public:
    // Alternative 0: a mesh owned by the document (borrowed); 1: a mesh shared with a custom
    // render-mesh provider.
    using Source = std::variant<const ON_Mesh*, std::shared_ptr<const ON_Mesh>>;

    ON_MeshWrapper() = default;
    explicit ON_MeshWrapper(const ON_Mesh* borrowed) : source(borrowed) {}
    explicit ON_MeshWrapper(std::shared_ptr<const ON_Mesh> shared) : source(std::move(shared)) {}

    // The mesh to send: the editable copy when there is one, else the source. Throws
    // std::bad_variant_access when the source is valueless.
    const ON_Mesh* get() const;

    // The editable copy, made on first use from the source with its quads split into triangles.
    std::shared_ptr<ON_Mesh> triangulatedCopy();

    Source source;
    std::shared_ptr<ON_Mesh> modified;
};
