#include "opennurbs_4fcolor.h"

#include <algorithm>
#include <cmath>

namespace {

int byteFromFraction(double f)
{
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
    return ON_Color(byteFromFraction(m_r), byteFromFraction(m_g), byteFromFraction(m_b), byteFromFraction(1.0 - m_a));
}
