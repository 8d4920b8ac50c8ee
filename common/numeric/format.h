#pragma once

#include <string>
#include <string_view>

namespace numeric {

// Numeric picture formatting: "0", ".0", "0.00 V", "0 r/min", "000", ...
//
// Before the decimal point each 0 is one integer digit placeholder: at least that many digits
// are printed (zero padded), more as needed. A pattern that starts with the point prints no
// integer digit for magnitudes below 1 (".2"). Each 0 after the point is one decimal place.
// '#' placeholders print a digit only where it is significant: nothing for a leading or a
// trailing zero ("#.##" gives "5.2" for 5.2). Everything after the
// placeholders is printed literally after the number. Rounding is done on the decimal digits
// of the value, exact halves away from zero, so 0.125 with "0.00" gives "0.13". A negative
// number gets a leading '-' unless it rounds to zero. An empty pattern prints the shortest
// decimal form of the value. Text is UTF-8.
std::string format(double x, std::string_view pattern);

// The same for a single-precision value: its digits are those of the float itself, so 1.1f
// formats as 1.1 and not as 1.10000002384.
std::string format(float x, std::string_view pattern);

} // namespace numeric
