/*
 * Derives the tachometer's scale top, tick spacing and red-zone start from a frame's two RPM
 * words. It also mirrors the gauge's clamping setters on a GaugeScale copy, so tachometerUpdate
 * can predict what the gauge will hold without reading it back.
 */
#include "logic/tachometer.h"

#include "logic/ecuframe.h"
#include "numeric/rounding.h"
#include "protocol/models.h"

#include <algorithm>
#include <cmath>

namespace logic {

std::optional<double> tachometerTop(int modelCode, int maxRpmWord)
{
    if (maxRpmWord == 0)
        return std::nullopt;
    const double v = protocol::speedFromPeriod(requireModelCode(modelCode), maxRpmWord);
    // For example, a speed of 3720 becomes 3800, while 3700 is kept as it is.
    if (std::fmod(numeric::intPart(v), 100.0) == 0.0)
        return numeric::intPart(v);
    return (numeric::intPart(v / 100) + 1) * 100;
}

float tachometerSeparation(float tmax)
{
    if (tmax > 49)
        return 2.0f;
    if (tmax > 24)
        return 1.0f;
    return 0.6f;
}

std::optional<double> redZoneStart(int modelCode, int ratedRpmWord, double top, float tmax)
{
    if (ratedRpmWord == 0 || !(top > 0.0))
        return std::nullopt;
    const double rated = protocol::speedFromPeriod(requireModelCode(modelCode), ratedRpmWord);
    const double t = tmax;
    // Example: with top 3800, TMax 38 and rated 3050, 38 * 3050 / 3800 = 30.5, so h = 31. A rated
    // speed above the top would give more than TMax and is capped.
    double h = std::ceil(t * (rated / top));
    if (t < h)
        h = t;
    return h;
}

void GaugeScale::assignTMax(float v)
{
    TMax = std::clamp(v, 0.0f, 100.0f);
}

void GaugeScale::assignMax(float v)
{
    Max = v < Min ? Min : v;
}

void GaugeScale::assignTHi(float v)
{
    THi = v < 0.0f ? 0.0f : v;
    // The cap uses the TMax held at this moment, so TMax must be assigned before THi.
    if (THi > TMax)
        THi = TMax;
}

TachometerUpdate tachometerUpdate(int modelCode, int maxRpmWord, int ratedRpmWord,
                                  GaugeScale current)
{
    TachometerUpdate u;
    const auto top = tachometerTop(modelCode, maxRpmWord);
    if (!top)
        return u;

    float tmax = current.TMax;
    if (static_cast<float>(*top) != current.Max) {
        // A top of 3800 gives TMax 38 and TSep 1. A top of 12000 asks for 120; the copy clamps
        // that to 100, and TSep and the red zone then use 100.
        u.TMax = static_cast<float>(*top / 100);
        GaugeScale after = current;
        after.assignTMax(*u.TMax);
        tmax = after.TMax;
        u.TSep = tachometerSeparation(tmax);
        u.Max = static_cast<float>(*top);
    }

    const auto h = redZoneStart(modelCode, ratedRpmWord, *top, tmax);
    if (h && static_cast<float>(*h) != current.THi) {
        u.THi = static_cast<float>(*h);
        u.reassignMax = true;
    }
    return u;
}

} // namespace logic
