// A device-independent bitmap: a picture in memory, 24 bits per pixel (8-bit blue, green, red),
// rows from top to bottom. It can be resized and written to an image file.
#pragma once

#include <cstdint>
#include <vector>

#include "opennurbs.h"

class CRhinoDib {
public:
    CRhinoDib() = default;

    // A new picture of that size; 24 and 32 bits per pixel are accepted (both are stored as
    // 24). clearToWhite fills it with white, else black. No palette is used. False (and the
    // picture unchanged) for another depth or a size that is not positive or too large.
    bool CreateDib(int width, int height, int bitsPerPixel, bool clearToWhite, const void* palette = nullptr);
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return IsEmpty() ? 0 : 24; }
    ON_2iSize Size() const { return ON_2iSize(m_width, m_height); }

    ON_Color Pixel(int x, int y) const;
    void SetPixel(int x, int y, const ON_Color& color);
    // Row y: Width() * 3 bytes, blue, green, red.
    std::uint8_t* Row(int y) { return m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width) * 3; }
    const std::uint8_t* Row(int y) const
    {
        return m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width) * 3;
    }

    // Scales the picture to that size, whatever its aspect ratio. resampling 0 picks the nearest
    // pixel; any other value averages the source pixels each target pixel covers (box filter).
    bool Resize(const ON_2iSize& size, int resampling);

    // Writes the picture to the file; the format follows the extension: ".png" (any letter
    // case). quality is unused for PNG. False for another extension, an empty picture or a file
    // that cannot be written (nothing is left behind then).
    bool WriteToFile(const wchar_t* path, int quality) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};
