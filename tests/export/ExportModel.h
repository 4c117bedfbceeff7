// One exported model in a temporary folder: an exporter with its own export session, and what
// the model's files hold once it is written.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Q7Plugin.h"
#include "common/stdpaths.h"
#include "export/q7RhinoExporterMerged.h"
#include "export/q7RhinoInstanceHandler.h"
#include "q7wire/MaterialFile.h"
#include "q7wire/MeshFile.h"

inline std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct WrittenModel {
    std::vector<q7wire::Op> ops;
    q7wire::MaterialFile materials;

    const q7wire::NodeOp& node(size_t i) const { return std::get<q7wire::NodeOp>(ops.at(i)); }
    const q7wire::DuplicateOp& duplicate(size_t i) const { return std::get<q7wire::DuplicateOp>(ops.at(i)); }
};

// Opens the session in export mode and starts the model, as the export's tasks do.
template <class Exporter>
std::unique_ptr<Exporter> startModel(CRhinoDoc& doc, const std::filesystem::path& folder)
{
    int mode = 0;
    SetSyncMode(&mode);
    auto exporter = std::make_unique<Exporter>(&doc, stdpaths::toWide(folder));
    mode = 1;
    SetSyncMode(&mode);
    ExportStart(exporter->session);
    exporter->instanceHandler->beginExport();
    return exporter;
}

// Ends the model, writes its files and reads them back.
inline WrittenModel finishModel(Q7RhinoExporterTf::Q7RhinoExporterSub& exporter, const std::filesystem::path& folder)
{
    exporter.instanceHandler->endExport();
    ExportEnd(exporter.session);
    exporter.writeModelFiles(stdpaths::toWide(folder), ON_CreateId());
    WrittenModel model;
    const std::string mesh = readFileBytes(folder / "1.q7Mesh");
    model.ops = q7wire::readMeshFile(mesh.data(), mesh.size());
    model.materials = q7wire::readMaterialFile(readFileBytes(folder / "q7material.xml"));
    return model;
}
