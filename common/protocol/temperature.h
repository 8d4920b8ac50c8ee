#pragma once

#include <array>

namespace protocol {

// Raw sensor readings at -40, -35, ..., 150 degrees Celsius; falls as the temperature rises.
extern const std::array<double, 39> TemperatureTable;

// Raw 16-bit reading (0 to 65535) to degrees Celsius by linear interpolation in the table,
// -40 at or above the first point, 150 below the last. Double inside, single outside.
float TemperatureFromRaw(float x);

// The inverse, for the simulator: the raw reading that reads as `celsius` (clamped to the
// table's span).
double rawFromTemperature(double celsius);

} // namespace protocol
