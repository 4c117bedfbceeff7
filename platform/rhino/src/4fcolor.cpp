/*
 * Converts between byte colours and float colours: float channels are the byte fractions, the
 * float alpha is one minus the byte alpha fraction, and ToColor clamps, rounds and inverts it
 * back.
 */
#include "opennurbs_4fcolor.h"

#include <algorithm>
#include <cmath>

namespace {

int channelByte(double f)
{
    // Negative and NaN inputs both fail this test and give 0.
    if (!(f > 0.0))
        return 0;
    return static_cast<int>(std::lround(std::min(f, 1.0) * 255.0));
}

} // namespace

ON_4fColor::ON_4fColor(const ON_Color& color)
    : m_r(float(color.FractionRed())), m_g(float(color.FractionGreen())), m_b(float(color.FractionBlue())),
      m_a(float(1.0 - color.FractionAlpha()))
{
}

ON_Color ON_4fColor::ToColor() const
{
    return ON_Color(channelByte(m_r), channelByte(m_g), channelByte(m_b), channelByte(1.0 - m_a));
}
