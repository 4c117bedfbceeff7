// Colour with 8-bit red, green, blue and alpha components (alpha 0 = opaque).
#pragma once

class ON_Color {
public:
    ON_Color() = default;
    ON_Color(int red, int green, int blue, int alpha = 0);

    static const ON_Color Black;
    static const ON_Color White;

    int Red() const { return m_red; }
    int Green() const { return m_green; }
    int Blue() const { return m_blue; }
    int Alpha() const { return m_alpha; }
    double FractionRed() const { return m_red / 255.0; }
    double FractionGreen() const { return m_green / 255.0; }
    double FractionBlue() const { return m_blue / 255.0; }
    double FractionAlpha() const { return m_alpha / 255.0; }

    // Components outside 0..255 are clamped.
    void SetRGB(int red, int green, int blue);
    void SetAlpha(int alpha);
    // Fractions in 0..1, rounded to the nearest 8-bit value.
    void SetFractionalRGB(double red, double green, double blue);

    bool operator==(const ON_Color&) const = default;

private:
    unsigned char m_red = 0, m_green = 0, m_blue = 0, m_alpha = 0;
};
