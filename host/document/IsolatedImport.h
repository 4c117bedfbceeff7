// Imports a 3D model file the way the host's commands do: the importer runs in a process of its
// own with limits on its memory and time (ImportProcess), and the document it hands back as a JSON
// scene is read here. A model that crashes, stalls or exhausts the importer is refused like any
// other, and nothing of the host changes. User-interface thread only.
#pragma once

#include <filesystem>

#include "ImportProcess.h"
#include "ModelImporter.h"

// As rhinoimport::importModel: a new document whose path is the model's, with the open
// notifications; null and the reason when the file cannot be imported.
rhinoimport::ImportReport importIsolated(
    const std::filesystem::path& file,
    const rhinoimport::ImportProcess::Limits& limits = rhinoimport::ImportProcess::defaultLimits(),
    const std::filesystem::path& importer = rhinoimport::ImportProcess::defaultImporter());
