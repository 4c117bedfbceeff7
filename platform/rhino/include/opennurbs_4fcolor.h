// Colour with floating-point red, green, blue and alpha (1 = opaque), nominally 0..1.
#pragma once

#include "opennurbs_color.h"

class ON_4fColor {
public:
    ON_4fColor() = default;
    ON_4fColor(float red, float green, float blue, float alpha = 1.0f) : m_r(red), m_g(green), m_b(blue), m_a(alpha)
    {
    }
    // The 8-bit colour as fractions; its alpha 0 (opaque) becomes 1.
    explicit ON_4fColor(const ON_Color& color);

    float Red() const { return m_r; }
    float Green() const { return m_g; }
    float Blue() const { return m_b; }
    float Alpha() const { return m_a; }
    void SetRed(float r) { m_r = r; }
    void SetGreen(float g) { m_g = g; }
    void SetBlue(float b) { m_b = b; }
    void SetAlpha(float a) { m_a = a; }
    void SetRGBA(float r, float g, float b, float a) { m_r = r, m_g = g, m_b = b, m_a = a; }
    // Rounded and clamped to 8 bits; alpha 1 (opaque) becomes 0.
    ON_Color ToColor() const;

    bool operator==(const ON_4fColor&) const = default;

private:
    float m_r = 0.0f, m_g = 0.0f, m_b = 0.0f, m_a = 1.0f;
};
