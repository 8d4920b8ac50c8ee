#include "numeric/rounding.h"

#include "numeric/runtimeerror.h"

#include <cmath>
#include <limits>

namespace numeric {

double roundHalfEven(double x)
{
    // nearbyint honours the current rounding mode, which is round-to-nearest-even unless
    // someone changed it; compute it explicitly so nothing depends on the FPU state.
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

double roundHalfAway(double x)
{
    return std::round(x);
}

double intPart(double x)
{
    return std::floor(x);
}

std::int32_t toInt32(double x)
{
    const double r = roundHalfEven(x);
    if (!(r >= std::numeric_limits<std::int32_t>::min() &&
          r <= std::numeric_limits<std::int32_t>::max()))
        throw RuntimeError::overflow();
    return static_cast<std::int32_t>(r);
}

std::int16_t toInt16(double x)
{
    const double r = roundHalfEven(x);
    if (!(r >= std::numeric_limits<std::int16_t>::min() &&
          r <= std::numeric_limits<std::int16_t>::max()))
        throw RuntimeError::overflow();
    return static_cast<std::int16_t>(r);
}

float toSingle(double x)
{
    if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max()) {
        // Values that round back into range are still fine.
        const float f = static_cast<float>(x);
        if (std::isinf(f))
            throw RuntimeError::overflow();
        return f;
    }
    return static_cast<float>(x);
}

} // namespace numeric
