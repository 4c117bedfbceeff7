// Reads a 3D model file with assimp (glTF 2.0 and 1.0, OBJ with MTL, FBX, 3DS, PLY, STL, Collada
// and the other formats assimp reads) into a new document whose path is the file's path.
// User-interface thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CRhinoDoc;
struct aiScene;

namespace Assimp {
class Importer;
}

namespace rhinohost {
class DocumentEditor;
}

namespace rhinoimport {

// A model file read by assimp, ready to be built into a document. Reading it changes nothing, so
// a file that is refused leaves every document as it was.
class ModelFile {
public:
    explicit ModelFile(const std::filesystem::path& file);
    ~ModelFile();
    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;

    // Empty when assimp read the file; else its reason.
    const std::string& error() const { return m_error; }
    const std::filesystem::path& file() const { return m_file; }

    // Fills an empty document: path, units, materials, layers, objects, block definitions,
    // named views, lights and a "Perspective" view that becomes the active view. Sends no
    // document notifications of its own (the editor's edits send theirs). Returns what was left
    // out; throws rhinohost::EditError when an edit is refused.
    std::vector<std::string> build(rhinohost::DocumentEditor& editor) const;

private:
    std::filesystem::path m_file;
    std::unique_ptr<Assimp::Importer> m_importer;
    const aiScene* m_scene = nullptr;
    std::string m_error;
};

struct ImportReport {
    // The new document; null when the file could not be imported.
    std::unique_ptr<CRhinoDoc> document;
    // Why not: assimp's reason, or the edit that failed.
    std::string error;
    // What was left out or could not be found.
    std::vector<std::string> warnings;
};

// Fills a new document from the file: layers, objects, block definitions, materials, named
// views, lights, units, a "Perspective" view. Sends the document-open notifications.
ImportReport importModel(const std::filesystem::path& file);

} // namespace rhinoimport
