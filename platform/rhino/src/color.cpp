/*
 * Stores colour channels as bytes. Integer inputs are clamped to 0..255. Fractions are rounded
 * onto 0..255, with NaN and values at or below 0 giving 0 and values above 1 giving 255.
 */
#include "opennurbs_color.h"

#include <algorithm>
#include <cmath>

namespace {

unsigned char clampByte(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

int byteFromFraction(double f)
{
    if (!(f > 0.0))
        return 0;
    // lround rounds halves away from zero: 0.5 gives lround(127.5) = 128.
    return static_cast<int>(std::lround(std::min(f, 1.0) * 255.0));
}

} // namespace

const ON_Color ON_Color::Black(0, 0, 0);
const ON_Color ON_Color::White(255, 255, 255);

ON_Color::ON_Color(int red, int green, int blue, int alpha)
    : m_red(clampByte(red)), m_green(clampByte(green)), m_blue(clampByte(blue)), m_alpha(clampByte(alpha))
{
}

void ON_Color::SetRGB(int red, int green, int blue)
{
    m_red = clampByte(red), m_green = clampByte(green), m_blue = clampByte(blue);
}

void ON_Color::SetAlpha(int alpha) { m_alpha = clampByte(alpha); }

void ON_Color::SetFractionalRGB(double red, double green, double blue)
{
    SetRGB(byteFromFraction(red), byteFromFraction(green), byteFromFraction(blue));
}
