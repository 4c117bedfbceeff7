// The render contents of a document in the host's JSON scene files: the "renderContent" section
// (docs/rdk.md). The scene writer and reader call these two for that section.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "SceneJson.h"

class CRhinoDoc;
class CRhRdkContent;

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

// One render content in the form of the section's "materials" entries, and back: a content made
// from it has the same instance id, settings, fields, channels and children. The second throws
// RenderContentError, naming the value and its problem, for an entry it cannot read.
nlohmann::json renderContentJson(const CRhRdkContent& content);
std::shared_ptr<CRhRdkContent> renderContentFromJson(const nlohmann::json& entry);

// Reads the section into a document whose material table is already built. Throws SceneError,
// naming the value ("renderContent/materials/0/diffuse: must be a list, not a text"), at the
// first entry it cannot read; the contents read before it stay.
void readRenderContent(const JsonNode& section, CRhinoDoc& doc);
// The same for a section on its own; throws RenderContentError with that message.
void readRenderContent(const nlohmann::json& section, CRhinoDoc& doc);

} // namespace rhinoimport
