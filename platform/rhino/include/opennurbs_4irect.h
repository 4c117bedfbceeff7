// Integer rectangle in screen convention: left/top inclusive, right/bottom exclusive.
#pragma once

#include "opennurbs_2isize.h"

// Width is right minus left and height is bottom minus top, so (0,0,10,5) is 10 by 5; any width or
// height of zero or less counts as empty.
class ON_4iRect {
public:
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    ON_4iRect() = default;
    ON_4iRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    ON_2iSize Size() const { return {Width(), Height()}; }
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
    bool operator==(const ON_4iRect&) const = default;
};
