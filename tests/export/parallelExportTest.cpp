/*
 * Checks that exports running on several threads give the same files as the same exports run one
 * after another. One document holds a block "Chair" and, for each of four models, a box and a
 * chair reference. exportOne runs the full export call order for model i into root/i and writes
 * its files. Each model is exported once sequentially and once on its own thread, and the two
 * folder trees are compared byte for byte.
 */
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "DocumentBuilder.h"
#include "ExportModel.h"
#include "IdentityMatrix.h"
#include "RhRdkBasicMaterial.h"
#include "RhRdkTexture.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

using Sub = Q7RhinoExporterTf::Q7RhinoExporterSub;

const ON_UUID kProduct = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Every file below folder, by relative path.
std::map<fs::path, std::string> folderContent(const fs::path& folder)
{
    // Keys are paths relative to the given folder, so trees under different roots compare equal
    // when their contents match.
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder)] = readFileBytes(entry.path());
    return files;
}

// Models of their own run on workers of their own, each with its own session and folder: run at
// once they must write what they write one after the other.
TEST(ParallelExport, ModelsOnSeveralThreadsWriteWhatTheyWriteInTurn)
{
    CRhinoDoc doc;
    DocumentBuilder build{doc};
    TempDir dir;
    std::ofstream(dir / "wood.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0wood";
    auto wood = std::make_shared<CRhRdkBasicMaterial>();
    wood->SetInstanceId(ON_CreateId());
    wood->SetInstanceName(L"Wood");
    auto texture = std::make_shared<CRhRdkTexture>();
    texture->SetFilename(stdpaths::toWide(dir / "wood.jpg").c_str());
    wood->SetTextureForUsage(CRhRdkMaterial::ChildSlotUsage::Diffuse, texture);

    constexpr int kModels = 4;
    // Model i gets its own box and a chair reference moved by (i, 2i, 0), so the four folders
    // differ from one another.
    build.units(ON_UnitSystem::Millimeters).definition(L"Chair").mesh(L"seat").endDefinition();
    for (int i = 0; i < kModels; ++i) {
        const std::wstring n = std::to_wstring(i);
        build.mesh(L"box " + n).instance(L"chair " + n, L"Chair", ON_Xform::TranslationTransformation(i, 2 * i, 0));
    }
    build.done();

    // The calls follow the export order: start, begin instances, object, instance, a textured node
    // with the shared wood material, end instances, end export and finally the file write.
    const auto exportOne = [&](const fs::path& root, int i) {
        const std::wstring n = std::to_wstring(i);
        const fs::path folder = root / std::to_string(i);
        auto model = std::make_unique<Sub>(&doc, stdpaths::toWide(folder));
        ExportStart(model->session);
        model->instanceHandler->beginExport();
        model->Q7RhinoExporterImpl::exportObject(build.object(L"box " + n));
        model->Q7RhinoExporterImpl::exportInstance(*CRhinoInstanceObject::Cast(&build.object(L"chair " + n)));
        MaxBeginNode(model->session, L"textured", kIdentity, true);
        ON_Mesh mesh = unitCube();
        model->addMeshXform(build.object(L"box " + n), mesh, wood.get(), ON_Xform::IdentityTransformation);
        MaxEndNode(model->session);
        model->instanceHandler->endExport();
        ExportEnd(model->session);
        model->writeModelFiles(stdpaths::toWide(folder), kProduct);
    };

    // Both runs use sync mode 0, and mode 1 is set again only after all workers have joined.
    int exportMode = 0;
    SetSyncMode(&exportMode);
    for (int i = 0; i < kModels; ++i)
        exportOne(dir / "sequential", i);
    std::vector<std::thread> workers;
    for (int i = 0; i < kModels; ++i)
        workers.emplace_back(exportOne, dir / "parallel", i);
    for (auto& worker : workers)
        worker.join();
    int syncMode = 1;
    SetSyncMode(&syncMode);

    const auto sequential = folderContent(dir / "sequential");
    // Each of the four models must produce exactly four files.
    EXPECT_EQ(sequential.size(), 4u * kModels);
    EXPECT_EQ(folderContent(dir / "parallel"), sequential);
}

} // namespace
