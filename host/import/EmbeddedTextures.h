// Writes the images a model file carries inside itself next to the document, in the folder
// "<stem>_textures" beside the model (the folder the texture search looks in), so render
// textures can name them as files. The folder and the files are made without following links, so
// a link planted in their place cannot redirect a write elsewhere.
#pragma once

#include <filesystem>
#include <optional>
#include <map>
#include <set>
#include <string>

#include <assimp/texture.h>

namespace rhinoimport {

class EmbeddedTextures {
public:
    explicit EmbeddedTextures(const std::filesystem::path& modelFile);
    ~EmbeddedTextures();
    EmbeddedTextures(const EmbeddedTextures&) = delete;
    EmbeddedTextures& operator=(const EmbeddedTextures&) = delete;

    // The file written for the scene's embedded texture (index as in the scene); none when it
    // could not be written (warning says why). Each texture is written once.
    std::optional<std::filesystem::path> write(const aiTexture& texture, unsigned int index, std::string& warning);

    const std::filesystem::path& folder() const { return m_folder; }

    // A file name made only of safe characters, never a path: the last component of name with
    // every character other than letters, digits, '.', '_', '-' and non-ASCII ones replaced by
    // '_' and leading dots removed; "texture_<index>" when nothing is left; the format hint (or
    // "png") as the extension when it has none.
    static std::string safeFileName(const std::string& name, const std::string& formatHint, unsigned int index);

private:
    // The texture folder, opened as a folder that is not a link; -1 with the warning when it
    // cannot be.
    int folderDescriptor(std::string& warning);
    // Writes the bytes as the named file of the folder: into a new file of its own, then renamed
    // over the name, so neither a link nor a second name of an existing file is written through.
    bool writeFile(const std::string& name, const std::string& bytes, std::string& warning);

    std::filesystem::path m_folder;
    int m_folderFd = -1;
    // Every file name given out, so each texture gets its own file.
    std::set<std::string> m_names;
    std::map<unsigned int, std::filesystem::path> m_files;
};

} // namespace rhinoimport
