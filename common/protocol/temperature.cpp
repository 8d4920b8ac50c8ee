/*
 * Converts between raw sensor readings and degrees Celsius through one 39-point table spaced 5
 * degrees apart, interpolating linearly and clamping at -40 and 150.
 */
#include "protocol/temperature.h"

namespace protocol {

const std::array<double, 39> TemperatureTable{
    64899.4906,  64653.44229, 64326.9593,  63899.24221, 63346.04913, 62639.9609,  61751.44247,
    60649.06844, 59303.06771, 57690.25497, 55794.36385, 53610.87336, 51147.51372, 48424.03394,
    45481.45043, 42361.37907, 39141.52437, 35881.15385, 32635.90361, 29506.96262, 26502.838,
    23686.341,   21104.49153, 18724.28571, 16555.17937, 14614.25408, 12887.98843, 11360.41126,
    10010.98068, 8824.200415, 7779.646162, 6869.705935, 6076.643985, 5378.032862, 4770.048679,
    4235.776354, 3773.6203,   3363.479271, 3007.569411,
};

float TemperatureFromRaw(float x)
{
    const double raw = x;
    for (std::size_t i = 0; i < TemperatureTable.size(); ++i) {
        // The table falls, so the first point at or below the reading brackets it with the point
        // before it.
        if (raw >= TemperatureTable[i]) {
            if (i == 0)
                return -40.0f;
            // Worked: a reading halfway between points 1 and 2 gives (10 - 40) - 5 * 0.5 = -32.5.
            const double t =
                (5.0 * static_cast<double>(i) - 40.0) -
                5.0 * (raw - TemperatureTable[i]) / (TemperatureTable[i - 1] - TemperatureTable[i]);
            return static_cast<float>(t);
        }
    }
    // Only readings below the last point reach here, or NaN, which fails every comparison.
    return 150.0f;
}

double rawFromTemperature(double celsius)
{
    if (celsius <= -40.0)
        return TemperatureTable.front();
    if (celsius >= 150.0)
        return TemperatureTable.back();
    // Worked: -37.5 gives pos 0.5, i 0 and frac 0.5, which is the midpoint of the first two
    // points.
    const double pos = (celsius + 40.0) / 5.0;
    const auto i = static_cast<std::size_t>(pos);
    const double frac = pos - static_cast<double>(i);
    if (i + 1 >= TemperatureTable.size())
        return TemperatureTable.back();
    return TemperatureTable[i] + frac * (TemperatureTable[i + 1] - TemperatureTable[i]);
}

} // namespace protocol
