#pragma once

#include <cstdint>

namespace numeric {

// Nearest integer, exact halves to the even neighbour (banker's rounding), as a double.
double roundHalfEven(double x);

// Nearest integer, exact halves away from zero.
double roundHalfAway(double x);

// The largest integer not above x (floor, kept as a double like the values it rounds).
double intPart(double x);

// Floating value to a 32-bit or 16-bit integer: nearest, halves to even; a result outside the
// type raises RuntimeError Overflow, as does a NaN.
std::int32_t toInt32(double x);
std::int16_t toInt16(double x);

// Double to single precision: nearest; a finite value beyond the single range raises Overflow.
float toSingle(double x);

} // namespace numeric
