// Numeric picture formatting with arbitrary values and patterns. Nothing may crash or hang,
// and where the pattern is a plain number picture ("000", "0.00", ".0") the text must read back
// as the value rounded to the pattern's decimal places.
//
// Input: byte 0 bit 0 picks single or double precision; the next 8 (or 4) bytes are the value;
// the rest is the pattern.

#include "numeric/format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The number of decimal places of a plain number picture, or -1 for any other pattern. A
// pattern without a 0 has no placeholder and is printed as it stands (even ".").
int plainDecimals(std::string_view pattern)
{
    const auto point = pattern.find('.');
    const std::string_view whole = pattern.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    const auto zeros = [](std::string_view s) { return s.find_first_not_of('0') == s.npos; };
    if (pattern.find('0') == pattern.npos || !zeros(whole) || !zeros(decimals) ||
        decimals.size() > 15)
        return -1;
    return static_cast<int>(decimals.size());
}

[[noreturn]] void fail(double x, std::string_view pattern, const std::string &text)
{
    std::fprintf(stderr, "FUZZ FAILURE: format(%.17g, \"%.*s\") gave \"%s\"\n", x,
                 static_cast<int>(pattern.size()), pattern.data(), text.c_str());
    std::abort();
}

void checkReadsBack(double x, double precision, std::string_view pattern, const std::string &text)
{
    const int places = plainDecimals(pattern);
    if (places < 0 || !std::isfinite(x))
        return;
    char *end = nullptr;
    const double back = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0')
        fail(x, pattern, text);
    const double half = 0.5 * std::pow(10.0, -places);
    if (std::fabs(back - x) > half * (1 + 1e-9) + std::fabs(x) * precision)
        fail(x, pattern, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool single = data[0] & 1;
    const std::size_t width = single ? sizeof(float) : sizeof(double);
    if (size < 1 + width)
        return 0;
    const std::string_view pattern(reinterpret_cast<const char *>(data + 1 + width),
                                   size - 1 - width);
    if (single) {
        float x = 0;
        std::memcpy(&x, data + 1, sizeof x);
        const std::string text = numeric::format(x, pattern);
        checkReadsBack(x, 1e-6, pattern, text);
    } else {
        double x = 0;
        std::memcpy(&x, data + 1, sizeof x);
        const std::string text = numeric::format(x, pattern);
        checkReadsBack(x, 1e-15, pattern, text);
    }
    return 0;
}
