#pragma once

#include "numeric/runtimeerror.h"

#include <concepts>
#include <cstdint>

namespace numeric {

// Integer arithmetic that raises Overflow instead of wrapping. Only for the 16- and 32-bit
// types the controls and the tool compute with.
template <typename T>
concept CheckedInt = std::same_as<T, std::int16_t> || std::same_as<T, std::int32_t>;

template <CheckedInt T> T checkedAdd(T a, T b)
{
    T r;
    if (__builtin_add_overflow(a, b, &r))
        throw RuntimeError::overflow();
    return r;
}

template <CheckedInt T> T checkedSub(T a, T b)
{
    T r;
    if (__builtin_sub_overflow(a, b, &r))
        throw RuntimeError::overflow();
    return r;
}

template <CheckedInt T> T checkedMul(T a, T b)
{
    T r;
    if (__builtin_mul_overflow(a, b, &r))
        throw RuntimeError::overflow();
    return r;
}

// Floating division that reports a zero divisor as the division run-time error instead of
// producing an infinity or a NaN.
inline double checkedDivide(double a, double b)
{
    if (b == 0.0)
        throw RuntimeError::divisionByZero();
    return a / b;
}

} // namespace numeric
