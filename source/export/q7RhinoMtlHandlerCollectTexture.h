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

    // The base's record, then its file collected. The record keeps the resolved source path.
    void buildTextureRecord(const CRhRdkTexture& texture, TextureRecord& record) override;
    void buildFileTextureRecord(const ON_Texture& texture, TextureRecord& record) override;

    // Copies one file into the texture folder, made on first use. A file that cannot be found or
    // read is left out with a warning; the first of two files of one name stays. Throws when a
    // copy fails while writing.
    virtual void collectTextureImage(const std::wstring& path);

    std::wstring textureFolder;

private:
    // Source of each file name copied so far: the renderer finds textures by file name.
    std::map<std::filesystem::path, std::filesystem::path> collected;
};
