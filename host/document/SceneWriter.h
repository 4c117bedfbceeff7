// Writes documents as the host's JSON scene files (docs/document-format.md).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

class CRhinoDoc;

// The document as a scene: every table entry (deleted ones too), the document's objects in their
// order (deleted ones too), lights, views and named views. Meshes are written inline.
nlohmann::json sceneJson(const CRhinoDoc& doc);

// Writes the scene to the file, replacing it only once the whole text is written. Throws
// std::runtime_error naming the file when it cannot be written.
void writeSceneFile(const CRhinoDoc& doc, const std::filesystem::path& file);
