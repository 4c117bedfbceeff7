// The material handler of every exported model: also copies each texture file its materials use
// into the model's "textures" folder, so that the package carries its images.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "export/q7RhinoMtlHandler.h"

class Q7RhinoMtlHandlerCollectTexture : public Q7RhinoMtlHandler {
public:
    Q7RhinoMtlHandlerCollectTexture(Q7RhinoExporterTf::Q7RhinoExporterSub* exporter, std::wstring textureFolder);

    // The base's record, then its file collected. The record keeps the resolved source path,
    // unless the file had to be stored under another name (collectTextureImage).
    void buildTextureRecord(const CRhRdkTexture& texture, TextureRecord& record) override;
    void buildFileTextureRecord(const ON_Texture& texture, TextureRecord& record) override;

    // Copies one image file into the texture folder, made on first use, and returns the path
    // the material names for it. Only a regular file with an image extension whose content
    // starts as an image does is copied; anything else is left out with a warning, and so is a
    // file that cannot be found or read (the path is returned as it was). The renderer finds
    // textures by file name: a file is stored under its own name, and the path stays; when a
    // different file of that name is in the model already, it is stored as "stem_2.ext" (the
    // first free number) and the path returned is "textures/stem_2.ext". Files with the same
    // bytes share one copy. Throws when a copy fails while writing.
    virtual std::wstring collectTextureImage(const std::wstring& path);

    std::wstring textureFolder;

private:
    // The name each source was stored under, and the names in the folder, keyed by the name
    // folded to lower case (Windows compares file names so).
    std::map<std::filesystem::path, std::filesystem::path> storedNames;
    std::map<std::wstring, std::filesystem::path> namesInFolder;
};
