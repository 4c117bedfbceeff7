// Integer width and height.
#pragma once

// IsZero needs both cx and cy zero: a size of 0 by 5 is not zero.
class ON_2iSize {
public:
    int cx = 0;
    int cy = 0;

    ON_2iSize() = default;
    ON_2iSize(int width, int height) : cx(width), cy(height) {}

    bool IsZero() const { return cx == 0 && cy == 0; }
    bool operator==(const ON_2iSize&) const = default;
};
