#pragma once

#include <cstdint>
#include <cstdlib>

// The length units at the binding: twips (1/1440 inch) in every model and in the host's form,
// HIMETRIC (1/100 mm) in saved extents, pixels only on screen.
namespace tarvil::units {

// Twips in one logical pixel at 96 dpi, the one figure every conversion to and from the screen
// uses. A double, so that twips divided by it keep their fraction until the caller rounds.
inline constexpr double kTwipsPerPixel = 15.0;
// Twips in one typographic point (1/72 inch), for font sizes.
inline constexpr double kTwipsPerPoint = 20.0;

// a * num / den to the nearest integer, halves away from zero: the platform's MulDiv, which its
// extent conversions use.
constexpr std::int32_t mulDiv(std::int32_t a, std::int32_t num, std::int32_t den)
{
    const std::int64_t p = static_cast<std::int64_t>(a) * num;
    std::int64_t q = p / den;
    const std::int64_t r = p % den;
    if (2 * (r < 0 ? -r : r) >= (den < 0 ? -den : den))
        q += ((p < 0) != (den < 0)) ? -1 : 1;
    return static_cast<std::int32_t>(q);
}

// 1440 twips = 1 inch = 2540 HIMETRIC.
constexpr std::int32_t twipsToHimetric(std::int32_t twips)
{
    return mulDiv(twips, 2540, 1440);
}
constexpr std::int32_t himetricToTwips(std::int32_t himetric)
{
    return mulDiv(himetric, 1440, 2540);
}
// The same for an extent read as a fraction (a saved form's number); the caller rounds.
constexpr double himetricToTwips(double himetric)
{
    return himetric * 1440.0 / 2540.0;
}

// Whole pixels for whole twips, halves away from zero; and back.
constexpr std::int32_t twipsToPixels(std::int32_t twips)
{
    return mulDiv(twips, 1, static_cast<std::int32_t>(kTwipsPerPixel));
}
constexpr std::int32_t pixelsToTwips(std::int32_t pixels)
{
    return pixels * static_cast<std::int32_t>(kTwipsPerPixel);
}

} // namespace tarvil::units
