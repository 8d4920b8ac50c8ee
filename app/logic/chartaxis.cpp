/*
 * Axis arithmetic for the chart window, with no drawing. Tick steps come from a table of
 * clock-friendly values or from 1-2-5 mantissas, ticks() turns a step into positions, and the
 * label functions format those positions as clock text or decimals. zoomed() and panned() only
 * work out the wished range and leave fitting it to the limits and to the least span to clamped().
 */
#include "logic/chartaxis.h"

#include "numeric/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace logic {

namespace {

std::string twoDigits(long long n)
{
    // Pads only single digits; the minutes and seconds passed here are already reduced to 0..59,
    // so two digits always suffice.
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// h:mm:ss or m:ss, then `decimals` places of the second.
std::string clockText(double seconds, int decimals)
{
    const bool negative = seconds < 0;
    const double scale = std::pow(10.0, decimals);
    // Rounded once, in units of the last place shown, so that 59.96 s reads "1:00.0".
    const auto units = static_cast<long long>(std::llround(std::fabs(seconds) * scale));
    const auto perSecond = static_cast<long long>(scale);
    // Splitting the one rounded count keeps carries exact: 3723.4567 s with three decimals gives
    // units 3723457, whole 3723 and fraction 457, which reads 1:02:03.457.
    const long long whole = units / perSecond;
    const long long fraction = units % perSecond;
    const long long h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    // The sign is dropped when the rounded value is zero, so -0.04 s with one decimal reads 0:00.0
    // and not -0:00.0.
    std::string text = negative && units != 0 ? "-" : "";
    // Minutes are padded only after hours: 125 s reads 2:05 and 3725 s reads 1:02:05.
    text += h > 0 ? std::to_string(h) + ":" + twoDigits(m) : std::to_string(m);
    text += ":" + twoDigits(s);
    if (decimals > 0) {
        std::string digits = std::to_string(fraction);
        // fraction is below 10^decimals, so it has at most `decimals` digits; leading zeros are
        // put back, as in 7 with three decimals becoming 007.
        digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
        text += "." + digits;
    }
    return text;
}

} // namespace

double timeTickStep(double span, int maxTicks)
{
    static constexpr std::array<double, 23> kSteps{
        0.1, 0.2, 0.5,  1,    2,    5,     10,    15,    30,    60,     120,   300,
        600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 432000};
    // wanted is the least step that keeps the tick count at or under maxTicks; a maxTicks below 1
    // counts as 1. A 600 s span with 8 ticks wants 75 s, so the loop returns 120.
    const double wanted = std::fabs(span) / std::max(maxTicks, 1);
    for (const double step : kSteps)
        if (step >= wanted)
            return step;
    // Past the table's five days the step is whole days: 30 days over 4 ticks wants 7.5 days and
    // gets 8.
    return std::ceil(wanted / 86400.0) * 86400.0;
}

double valueTickStep(double span, int maxTicks)
{
    const double wanted = std::fabs(span) / std::max(maxTicks, 1);
    // A zero, NaN or infinite span gets 1, so the caller always has a positive, finite step.
    if (!(wanted > 0) || !std::isfinite(wanted))
        return 1.0;
    // power is the power of ten at or below wanted: wanted 37 gives power 10, then 10 and 20 are
    // too small and 50 is returned.
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * power >= wanted * (1 - 1e-9))
            return mantissa * power;
    return 10 * power;
}

std::vector<double> ticks(double low, double high, double step)
{
    std::vector<double> out;
    // Empty for a non-positive or non-finite step, for non-finite or reversed bounds, or for more
    // than 10000 steps, which bounds both the loop and the vector.
    if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high) || high < low ||
        (high - low) / step > 10000)
        return out;
    // Multiples of the step, each worked out from its index so that errors do not add up.
    const double first = std::ceil(low / step - 1e-9);
    for (double k = first;; ++k) {
        const double t = k * step;
        if (t > high + step * 1e-9)
            break;
        // A multiple within a billionth of a step of zero is stored as exactly 0, so its label has
        // no minus sign.
        out.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    }
    return out;
}

std::string timeLabel(double seconds, double step)
{
    return clockText(seconds, step < 1 ? 1 : 0);
}

std::string cursorTimeLabel(double seconds)
{
    return clockText(seconds, 3);
}

std::string valueLabel(double value, double step)
{
    int decimals = 0;
    if (step > 0 && step < 1)
        decimals = std::min(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 6);
    std::string pattern = "0";
    if (decimals > 0)
        pattern += "." + std::string(static_cast<std::size_t>(decimals), '0');
    if (std::fabs(value) < step * 1e-9)
        value = 0.0; // no "-0"
    return numeric::format(value, pattern);
}

ValueExtent valueAxisRange(std::optional<ValueExtent> extent, double minSpan, ValueExtent fallback)
{
    if (!extent || !std::isfinite(extent->low) || !std::isfinite(extent->high))
        return fallback;
    double low = extent->low, high = extent->high;
    // The margin is a tenth of the extent on each side, so 10..20 becomes 9..21.
    const double spare = (high - low) / 10;
    low -= spare;
    high += spare;
    if (high - low < minSpan) {
        // A padded span still under minSpan is rebuilt around the middle of the unpadded extent: a
        // flat 5..5 with minSpan 2 gives 4..6.
        const double middle = (extent->low + extent->high) / 2;
        low = middle - minSpan / 2;
        high = middle + minSpan / 2;
    }
    return {low, high};
}

double minValueSpan(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Seconds:
        return 1.0;
    case UnitKind::Speed:
        return 100.0;
    case UnitKind::Voltage:
        return 0.1;
    case UnitKind::Pressure:
        return 2.0;
    case UnitKind::Temperature:
        return 2.0;
    case UnitKind::Steps:
        return 4.0;
    case UnitKind::Mask:
        return 4.0;
    }
    // Reached only for a kind value outside the listed enumerators.
    return 1.0;
}

int refreshIntervalMs(double spanSeconds, int pixelColumns)
{
    // Milliseconds per pixel column: 60 s over 600 columns is 100 ms, which the clamp raises to
    // 250. A column count below 1 counts as 1, and a NaN or infinite result takes the slowest
    // rate.
    const double perColumn = spanSeconds * 1000.0 / std::max(pixelColumns, 1);
    if (!std::isfinite(perColumn))
        return kMaxRefreshMs;
    return static_cast<int>(
        std::clamp(std::ceil(perColumn), double(kMinRefreshMs), double(kMaxRefreshMs)));
}

TimeRange clamped(TimeRange range, TimeRange limits)
{
    // widest is at least kMinZoomSpan, so the clamp's bounds stay ordered even when the limits are
    // narrower than that.
    const double widest = std::max(limits.span(), kMinZoomSpan);
    double span = std::clamp(range.span(), kMinZoomSpan, widest);
    // A NaN span passes through the clamp and is replaced by the widest.
    if (!std::isfinite(span))
        span = widest;
    double from = std::isfinite(range.from) ? range.from : limits.from;
    // A range that does not fit stays put on the side it came from.
    from = std::min(from, limits.to - span);
    // Limits 0..100 and range 95..105 give from = min(95, 90) = 90, so 90..100 keeps the span.
    from = std::max(from, limits.from);
    // Limits narrower than kMinZoomSpan put the range's start on theirs; the range then runs past
    // their end.
    if (limits.span() < kMinZoomSpan)
        from = limits.from;
    return {from, from + span};
}

TimeRange zoomed(TimeRange range, double factor, double anchor, TimeRange limits)
{
    // A non-positive or non-finite factor keeps the span and only fits the range to the limits.
    if (!(factor > 0) || !std::isfinite(factor))
        return clamped(range, limits);
    // An anchor outside the range is moved to its nearer edge.
    anchor = std::clamp(anchor, range.from, range.to);
    double span =
        std::clamp(range.span() * factor, kMinZoomSpan, std::max(limits.span(), kMinZoomSpan));
    // The anchor keeps its share of the width.
    const double share = range.span() > 0 ? (anchor - range.from) / range.span() : 0.5;
    // Range 0..100, anchor 25 and factor 0.5 give span 50 and share 0.25, so from = 12.5 and the
    // range is 12.5..62.5, with the anchor still a quarter of the way across.
    const double from = anchor - share * span;
    return clamped({from, from + span}, limits);
}

TimeRange panned(TimeRange range, double seconds, TimeRange limits)
{
    // A non-finite shift leaves the range where it is, only fitted to the limits.
    if (!std::isfinite(seconds))
        return clamped(range, limits);
    return clamped({range.from + seconds, range.to + seconds}, limits);
}

} // namespace logic
