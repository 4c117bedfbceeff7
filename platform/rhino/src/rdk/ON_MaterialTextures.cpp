/*
 * Searches and appends a material's textures. FindTexture resumes after index i0, so repeated
 * calls that pass the last result walk every match.
 */
#include "opennurbs_material.h"

int ON_Material::FindTexture(const wchar_t* fileName, ON_Texture::TYPE type, int i0) const
{
    // A negative i0 starts at 0, and a null or empty fileName matches any file path.
    for (int i = i0 < 0 ? 0 : i0 + 1; i < m_textures.Count(); ++i) {
        const ON_Texture& texture = m_textures[i];
        if (texture.m_type != type)
            continue;
        if (fileName && *fileName && !(texture.m_image_file_reference.FullPath() == fileName))
            continue;
        return i;
    }
    return -1;
}

int ON_Material::AddTexture(const ON_Texture& texture)
{
    m_textures.Append(texture);
    return m_textures.Count() - 1;
}
