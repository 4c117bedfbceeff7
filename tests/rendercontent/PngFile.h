// Reads a PNG file back for the tests: size and 8-bit RGB pixels, rows from the top.
#pragma once

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

// Reads a PNG with libpng's simplified API and asks for 8-bit RGB, so each pixel is three bytes
// and rows are packed from the top (a row stride of 0 means the minimum). Any failed read leaves
// width and height at zero and the pixel vector empty. pixel(x, y) reads from (y * width + x) * 3
// and does no bounds check.
struct PngFile {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* pixel(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }

    static PngFile read(const std::filesystem::path& path)
    {
        PngFile result;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return result;
        image.format = PNG_FORMAT_RGB;
        result.rgb.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
            result.rgb.clear();
            return result;
        }
        result.width = static_cast<int>(image.width);
        result.height = static_cast<int>(image.height);
        return result;
    }
};
