/*
 * Decides which mesh a wrapper exposes: the triangulated copy once it has been made, otherwise the
 * borrowed or shared source.
 */
#include "ON_MeshWrapper.h"

namespace {

const ON_Mesh* sourceMesh(const ON_MeshWrapper::Source& source)
{
    if (source.index() == 0)
        return std::get<0>(source);
    return std::get<1>(source).get();
}

} // namespace

const ON_Mesh* ON_MeshWrapper::get() const
{
    if (modified)
        return modified.get();
    return sourceMesh(source);
}

std::shared_ptr<ON_Mesh> ON_MeshWrapper::triangulatedCopy()
{
    if (modified)
        return modified;
    const ON_Mesh* from = sourceMesh(source);
    // A null source gives an empty mesh, so the copy is never null; later calls return this same
    // copy.
    modified = from ? std::make_shared<ON_Mesh>(*from) : std::make_shared<ON_Mesh>();
    modified->ConvertQuadsToTriangles();
    return modified;
}
