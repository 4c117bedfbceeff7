/*
 * Reads a model file with assimp and builds a Rhino document from it. ModelFile's constructor
 * reads and post-processes the scene. It refuses scenes of only points or lines, or without a root
 * node, and keeps the reason. build sets axes, path and units, imports materials before nodes,
 * then adds cameras, lights and a model view, and hands back the collected warnings. importModel
 * wraps this in a new CRhinoDoc between open-document notifications, and closes the document when
 * build throws.
 */
#include "ModelImporter.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>

#include <algorithm>

#include "ImportContext.h"
#include "MaterialImporter.h"
#include "NodeImporter.h"
#include "rhinoHost/Notifications.h"
#include "viewsAndLights.h"

namespace rhinoimport {

namespace {

// SortByPType splits mixed meshes by primitive type, which holdsSurfaces relies on.
// ValidateDataStructure can fail the whole read.
constexpr unsigned int kPostProcessing = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                         aiProcess_GenSmoothNormals | aiProcess_SortByPType |
                                         aiProcess_ValidateDataStructure | aiProcess_FindInvalidData;

std::string lowerExtension(const std::filesystem::path& file)
{
    std::string extension = utf8Path(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

template <typename T>
bool metadata(const aiScene& scene, const char* key, T& value)
{
    return scene.mMetaData && scene.mMetaData->Get(key, value);
}

// Tries double, then float, then int, since a metadata number may be stored as any of them.
double numberMetadata(const aiScene& scene, const char* key, double fallback)
{
    double d = 0.0;
    float f = 0.0f;
    int i = 0;
    if (metadata(scene, key, d))
        return d;
    if (metadata(scene, key, f))
        return f;
    if (metadata(scene, key, i))
        return i;
    return fallback;
}

// Most formats are y up; these are z up like Rhino (FBX says which it is).
bool zUp(const aiScene& scene, const std::string& extension)
{
    if (extension == ".fbx")
        return numberMetadata(scene, "UpAxis", 1.0) == 2.0;
    static const char* const zUpFormats[] = {".stl", ".ply", ".3ds", ".off", ".3mf", ".amf", ".dxf", ".ifc"};
    return std::any_of(std::begin(zUpFormats), std::end(zUpFormats), [&](const char* e) { return extension == e; });
}

const char* const kOnlyPointsOrLines = "the file's meshes hold only points or lines, which make no object";

// A point cloud comes as meshes of points without faces. The scene is not checked yet.
bool onlyPointClouds(const aiScene& scene)
{
    if (!scene.mMeshes)
        return false;
    for (unsigned int i = 0; i < scene.mNumMeshes; ++i)
        if (!scene.mMeshes[i] || scene.mMeshes[i]->mNumVertices == 0 || scene.mMeshes[i]->mNumFaces > 0)
            return false;
    // A scene with no meshes is not a point cloud; it takes the normal error path.
    return scene.mNumMeshes > 0;
}

// Once triangulated, a mesh that makes an object holds triangles.
bool holdsSurfaces(const aiScene& scene)
{
    for (unsigned int i = 0; i < scene.mNumMeshes; ++i)
        if (scene.mMeshes[i] && (scene.mMeshes[i]->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            return true;
    return false;
}

ON_UnitSystem modelUnits(const aiScene& scene, const std::string& extension)
{
    if (extension == ".gltf" || extension == ".glb")
        return ON_UnitSystem(ON::LengthUnitSystem::Meters);
    if (extension == ".3mf")
        return ON_UnitSystem(ON::LengthUnitSystem::Millimeters);
    if (extension == ".fbx") {
        // Centimetres per file unit.
        const double factor = numberMetadata(scene, "UnitScaleFactor", 1.0);
        if (factor == 1.0)
            return ON_UnitSystem(ON::LengthUnitSystem::Centimeters);
        if (factor == 100.0)
            return ON_UnitSystem(ON::LengthUnitSystem::Meters);
        ON_UnitSystem custom;
        // The factor is centimetres per file unit, divided by 100 for metres per unit. 2.54 gives
        // 0.0254 m, inches. A non-positive factor falls back to 0.01 m, centimetres.
        custom.SetCustomUnitSystem(factor > 0.0 ? factor / 100.0 : 0.01);
        return custom;
    }
    // Other formats carry no unit, so the document is left without one.
    return ON_UnitSystem(ON::LengthUnitSystem::None);
}

} // namespace

ModelFile::ModelFile(const std::filesystem::path& file)
    : m_file(std::filesystem::absolute(file)), m_importer(std::make_unique<Assimp::Importer>())
{
    // Checked after reading: assimp's check refuses a point cloud with a reason that says nothing
    // of points.
    const aiScene* read = m_importer->ReadFile(utf8Path(m_file), 0);
    if (read && onlyPointClouds(*read)) {
        m_error = kOnlyPointsOrLines;
        return;
    }
    if (read)
        m_scene = m_importer->ApplyPostProcessing(kPostProcessing);
    // After SortByPType, a mesh without the triangle flag holds only points or lines.
    if (m_scene && m_scene->mNumMeshes > 0 && !holdsSurfaces(*m_scene)) {
        m_scene = nullptr;
        m_error = kOnlyPointsOrLines;
        return;
    }
    if (!m_scene || !m_scene->mRootNode) {
        m_scene = nullptr;
        // assimp's own reason is kept, with a fallback when it gives none.
        m_error = m_importer->GetErrorString();
        if (m_error.empty())
            m_error = "the file holds no scene";
    }
}

ModelFile::~ModelFile() = default;

std::vector<std::string> ModelFile::build(rhinohost::DocumentEditor& editor) const
{
    // Building a file that failed to read throws EditError with the reason kept in m_error.
    if (!m_scene)
        throw rhinohost::EditError(m_error);
    const aiScene& scene = *m_scene;
    const std::string extension = lowerExtension(m_file);
    ImportContext context(scene, editor, m_file);
    if (!zUp(scene, extension))
        context.axes = ON_Xform::RotationTransformation(ON_PI / 2.0, ON_3dVector(1.0, 0.0, 0.0), ON_3dPoint(0.0, 0.0, 0.0));
    editor.setPathName(widePath(m_file));
    editor.setModelUnits(modelUnits(scene, extension));
    // Materials first, so objects name material-table entries that exist.
    MaterialImporter(context).importAll();
    NodeImporter(context).importAll();
    importCameras(context);
    importLights(context);
    addModelView(context);
    return std::move(context.warnings);
}

ImportReport importModel(const std::filesystem::path& file)
{
    ImportReport report;
    const ModelFile model(file);
    if (!model.error().empty()) {
        report.error = model.error();
        return report;
    }
    auto doc = std::make_unique<CRhinoDoc>();
    rhinohost::DocumentEditor editor(*doc);
    const std::wstring path = widePath(model.file());
    // Initializing stays set through the notifications and build, and is cleared on both the
    // success and the failure path.
    editor.setInitializing(true);
    rhinohost::notifyNewDocument(*doc);
    rhinohost::notifyBeginOpenDocument(*doc, path);
    try {
        report.warnings = model.build(editor);
    } catch (const std::exception& e) {
        report.error = e.what();
        editor.setInitializing(false);
        // The document is closed and then freed with its unique_ptr, so report.document stays null
        // and only report.error is set.
        rhinohost::closeDocument(*doc);
        return report;
    }
    rhinohost::notifyEndOpenDocument(*doc, path);
    editor.setInitializing(false);
    report.document = std::move(doc);
    return report;
}

} // namespace rhinoimport
