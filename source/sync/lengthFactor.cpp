#include "lengthFactor.h"

#include <cmath>

#include "logging/q7Logging.h"

namespace {

constexpr float kSmallestFactor = 1e-10f;
constexpr float kMetresFactor = 100.0f;

} // namespace

float usableLengthFactor(float factor, const char* operation)
{
    if (std::isfinite(factor) && factor >= kSmallestFactor)
        return factor;
    // Without this every frame and camera would carry NaN or collapse onto the origin.
    Q7_LOG_WARN("{}: the model unit gives no usable length factor ({}); lengths are sent as metres", operation, factor);
    return kMetresFactor;
}
