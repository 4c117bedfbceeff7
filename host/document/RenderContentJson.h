// The render contents of a document in the host's JSON scene files: the "renderContent" section
// (docs/rdk.md). The scene writer and reader call these two for that section.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>

class CRhinoDoc;

namespace rhinoimport {

class RenderContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The RDK material list with every content's kind, settings, fields, channels and child
// textures; sub-object materials; what RhRdkFindFile is told; and the render parts of the
// material-table materials (render material link, textures, physically based settings, legacy
// values), by material-table index.
nlohmann::json writeRenderContent(const CRhinoDoc& doc);

// Reads the section into a document whose material table is already built. Throws
// RenderContentError ("renderContent...: problem") at the first entry it cannot read; the
// contents read before it stay.
void readRenderContent(const nlohmann::json& section, CRhinoDoc& doc);

} // namespace rhinoimport
