/*
 * Formats a float or a double against a picture pattern. parsePicture reads the placeholders into
 * a Picture, fixedDigits writes the magnitude as decimal digits in fixed notation, and roundDigits
 * rounds that digit string. formatImpl then strips and pads the integer part, trims optional
 * decimals, adds the sign and appends the literal tail. Rounding acts on the shortest round-trip
 * digits from to_chars, not on binary arithmetic, so the halves it sees are those of the printed
 * value. NaN and the infinities skip the pattern altogether.
 */
#include "numeric/format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace numeric {
namespace {

struct Picture
{
    int intZeros = 0;         // 0 placeholders before the point
    bool hasPoint = false;    // a point among the placeholders
    int decimals = 0;         // placeholders after the point
    int requiredDecimals = 0; // of those, the 0s: always printed
    bool anyPlaceholder = false;
    std::string_view literal; // everything after the placeholders
};

// Scanning stops at the first character that is not 0, # or the first point, and everything from
// there on is literal. For "0.0# V" this gives intZeros 1, decimals 2, requiredDecimals 1 and
// literal " V". requiredDecimals is the place of the last 0, so ".#0" keeps both places.
Picture parsePicture(std::string_view pattern)
{
    Picture p;
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '0' || c == '#') {
            p.anyPlaceholder = true;
            if (p.hasPoint) {
                ++p.decimals;
                if (c == '0')
                    p.requiredDecimals = p.decimals;
            } else if (c == '0')
                ++p.intZeros;
        } else if (c == '.' && !p.hasPoint) {
            p.hasPoint = true;
            p.anyPlaceholder = true;
        } else {
            break;
        }
    }
    p.literal = pattern.substr(i);
    return p;
}

// Decimal digits of |x| in fixed notation: the integer part and the fraction part.
template <typename F> bool fixedDigits(F x, std::string &intDigits, std::string &fracDigits)
{
    char buf[1100];
    // fabs drops the sign, which formatImpl adds back; to_chars without a precision gives the
    // shortest round-trip digits, here in fixed notation.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
    if (res.ec != std::errc())
        return false;
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    // With no point, the whole string is the integer part and the fraction is empty.
    const auto dot = s.find('.');
    intDigits = std::string(s.substr(0, dot));
    fracDigits = dot == std::string_view::npos ? std::string() : std::string(s.substr(dot + 1));
    return true;
}

// Round the decimal string to `decimals` places, exact halves away from zero.
void roundDigits(std::string &intDigits, std::string &fracDigits, int decimals)
{
    const auto keep = static_cast<std::size_t>(decimals);
    // A short fraction is padded with zeros, so 2.5 to three places becomes "2.500" before any
    // trimming.
    if (fracDigits.size() <= keep) {
        fracDigits.append(keep - fracDigits.size(), '0');
        return;
    }
    // Only the first dropped digit decides, so 0.125 to two places drops "5" and rounds up to
    // 0.13.
    const bool up = fracDigits[keep] >= '5';
    fracDigits.resize(keep);
    if (!up)
        return;
    // The carry runs through the integer digits too: 9.96 to one place gives "999", which becomes
    // "000" and then "1000", so int "10" and frac "0".
    std::string all = intDigits + fracDigits;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
        if (all[static_cast<std::size_t>(i)] == '9') {
            all[static_cast<std::size_t>(i)] = '0';
        } else {
            ++all[static_cast<std::size_t>(i)];
            break;
        }
    }
    if (i < 0)
        all.insert(all.begin(), '1');
    intDigits = all.substr(0, all.size() - keep);
    fracDigits = all.substr(all.size() - keep);
}

template <typename F> std::string shortest(F x)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x);
    if (res.ec != std::errc())
        return {};
    return std::string(buf, res.ptr);
}

template <typename F> std::string formatImpl(F x, std::string_view pattern)
{
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x < 0 ? "-Infinity" : "Infinity";
    if (pattern.empty())
        return shortest(x);

    const Picture pic = parsePicture(pattern);
    // A pattern with no placeholder, such as "N/A", is returned as it stands and the value is not
    // printed.
    if (!pic.anyPlaceholder)
        return std::string(pattern);

    std::string intDigits;
    std::string fracDigits;
    if (!fixedDigits(x, intDigits, fracDigits))
        return shortest(x);
    roundDigits(intDigits, fracDigits, pic.decimals);

    // Drop leading zeros, then pad to the number of integer placeholders.
    const auto firstNonZero = intDigits.find_first_not_of('0');
    // All-zero integer digits become empty, so ".0" prints 0.5 as ".5", while "0.0" pads the 0
    // back through intZeros.
    intDigits = firstNonZero == std::string::npos ? std::string() : intDigits.substr(firstNonZero);
    // Taken after rounding, so -0.004 with "0.00" prints "0.00" with no sign.
    const bool isZero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
    const int minInt = pic.intZeros;
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<std::size_t>(minInt) - intDigits.size(), '0');

    // A '#' after the point prints its digit only when it is not a trailing zero.
    while (static_cast<int>(fracDigits.size()) > pic.requiredDecimals && !fracDigits.empty() &&
           fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string out;
    if (x < 0 && !isZero)
        out += '-';
    out += intDigits;
    if (!fracDigits.empty()) {
        out += '.';
        out += fracDigits;
    }
    out += pic.literal;
    return out;
}

} // namespace

std::string format(double x, std::string_view pattern)
{
    return formatImpl(x, pattern);
}

std::string format(float x, std::string_view pattern)
{
    return formatImpl(x, pattern);
}

} // namespace numeric
