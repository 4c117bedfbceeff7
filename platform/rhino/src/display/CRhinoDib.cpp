/*
 * Keeps a bitmap as width*height*3 bytes, three per pixel in blue, green, red order, whatever bit
 * depth was requested. CreateDib sizes and fills it. Pixel and SetPixel ignore coordinates outside
 * it. Resize resamples either by nearest pixel or by area averaging. WriteToFile writes PNG only,
 * reordering each row to red, green, blue and going through a side file that is renamed at the
 * end.
 */
#include "rhinoSdkDib.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../rdk/widePath.h"

namespace {

// Large enough for any view; keeps a bad size from asking for gigabytes.
constexpr int maxSide = 32768;

// libpng reports errors by longjmp back to the setjmp below, where both structs are freed and
// false is returned. The row buffer is built before setjmp, so it is still alive after such a
// jump.
bool writePng(const CRhinoDib& dib, std::FILE* file)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> rgb(static_cast<size_t>(dib.Width()) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(dib.Width()), static_cast<png_uint_32>(dib.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is turned from the dib's blue, green, red bytes into the red, green, blue order
    // that PNG_COLOR_TYPE_RGB expects.
    for (int y = 0; y < dib.Height(); ++y) {
        const std::uint8_t* row = dib.Row(y);
        for (int x = 0; x < dib.Width(); ++x) {
            rgb[3 * static_cast<size_t>(x)] = row[3 * x + 2];
            rgb[3 * static_cast<size_t>(x) + 1] = row[3 * x + 1];
            rgb[3 * static_cast<size_t>(x) + 2] = row[3 * x];
        }
        png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool CRhinoDib::CreateDib(int width, int height, int bitsPerPixel, bool clearToWhite, const void*)
{
    // bitsPerPixel is only checked, not stored: a 32-bit request still gets three bytes per pixel.
    // The last argument is ignored.
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || width <= 0 || height <= 0 || width > maxSide ||
        height > maxSide)
        return false;
    m_width = width;
    m_height = height;
    // clearToWhite fills every byte with 255; otherwise every byte is 0, which is black.
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, clearToWhite ? 255 : 0);
    return true;
}

ON_Color CRhinoDib::Pixel(int x, int y) const
{
    // A position outside the bitmap gives a default-constructed ON_Color.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return ON_Color();
    const std::uint8_t* p = Row(y) + 3 * x;
    // Bytes are stored blue, green, red, so p[2] is red.
    return ON_Color(p[2], p[1], p[0]);
}

void CRhinoDib::SetPixel(int x, int y, const ON_Color& color)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t* p = Row(y) + 3 * x;
    p[0] = static_cast<std::uint8_t>(color.Blue());
    p[1] = static_cast<std::uint8_t>(color.Green());
    p[2] = static_cast<std::uint8_t>(color.Red());
}

bool CRhinoDib::Resize(const ON_2iSize& size, int resampling)
{
    if (IsEmpty() || size.cx <= 0 || size.cy <= 0 || size.cx > maxSide || size.cy > maxSide)
        return false;
    // The same size returns true and leaves the pixels untouched.
    if (size.cx == m_width && size.cy == m_height)
        return true;
    std::vector<std::uint8_t> out(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 3);
    // sx and sy are source pixels per target pixel: shrinking 100 wide to 40 wide gives sx = 2.5.
    const double sx = static_cast<double>(m_width) / size.cx, sy = static_cast<double>(m_height) / size.cy;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            std::uint8_t* target = out.data() + (static_cast<size_t>(y) * static_cast<size_t>(size.cx) + x) * 3;
            // Resampling 0 means nearest pixel, taken at the target pixel's centre: x = 3 with sx
            // = 2.5 reads source column int(3.5 * 2.5) = 8. Any other value averages by area.
            if (resampling == 0) {
                const int px = std::min(m_width - 1, static_cast<int>((x + 0.5) * sx));
                const int py = std::min(m_height - 1, static_cast<int>((y + 0.5) * sy));
                std::copy_n(Row(py) + 3 * px, 3, target);
                continue;
            }
            // Every source pixel the target pixel's footprint touches, weighted by the overlap.
            const double fx0 = x * sx, fx1 = (x + 1) * sx, fy0 = y * sy, fy1 = (y + 1) * sy;
            // weight is the footprint area actually covered. For sx = 2.5, x = 1 spans 2.5 to 5.0,
            // so columns 2, 3 and 4 get weights 0.5, 1 and 1.
            double sum[3] = {0, 0, 0}, weight = 0;
            // The ranges are capped at the source size, so a footprint edge that rounds a little
            // past the last row or column never reads outside.
            for (int py = static_cast<int>(fy0); py < std::min(m_height, static_cast<int>(std::ceil(fy1))); ++py) {
                const double wy = std::min(fy1, py + 1.0) - std::max(fy0, static_cast<double>(py));
                for (int px = static_cast<int>(fx0); px < std::min(m_width, static_cast<int>(std::ceil(fx1))); ++px) {
                    const double w = wy * (std::min(fx1, px + 1.0) - std::max(fx0, static_cast<double>(px)));
                    const std::uint8_t* p = Row(py) + 3 * px;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += w * p[k];
                    weight += w;
                }
            }
            // Channels are averaged in their stored order, so no colour swap is needed here.
            for (int k = 0; k < 3; ++k)
                target[k] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[k] / weight), 0L, 255L));
        }
    // The dib changes only after the whole output has been built, so a failed check above leaves
    // it as it was.
    m_pixels = std::move(out);
    m_width = size.cx;
    m_height = size.cy;
    return true;
}

bool CRhinoDib::WriteToFile(const wchar_t* path, int) const
{
    // An empty dib, a null path or an empty path fails. The second argument is ignored.
    if (IsEmpty() || !path || !*path)
        return false;
    const std::filesystem::path target = rdk::pathFromWide(path);
    std::string extension = target.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only a .png extension, compared case-insensitively, is written; every other extension
    // returns false.
    if (extension != ".png")
        return false;
    // Written beside the target and renamed, so a failed write never leaves half a file.
    std::filesystem::path partial = target;
    partial += ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return false;
    const bool written = writePng(*this, file);
    // The file is closed before the rename. A failed close counts as a failed write, because
    // buffered data may not have reached the file.
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (written && closed) {
        std::filesystem::rename(partial, target, error);
        if (!error)
            return true;
    }
    // Any failure removes the side file. The error_code overloads keep rename and remove from
    // throwing.
    std::filesystem::remove(partial, error);
    return false;
}
