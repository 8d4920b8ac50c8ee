#pragma once

// The chart window's axes worked out without drawing: where the ticks go, what they say, how far
// a value axis reaches, and how zooming and panning move the time axis.

#include "logic/charthistory.h"

#include <string>
#include <vector>

namespace logic {

// The step between time ticks for a span that should get about `maxTicks` ticks: one that
// reads well on a clock (0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min, 1, 2, 3,
// 6, 12 h, then whole days), the smallest that gives no more than `maxTicks` ticks.
double timeTickStep(double span, int maxTicks);

// The step between value ticks: 1, 2 or 5 times a power of ten, the smallest that gives no more
// than `maxTicks` ticks over the span.
double valueTickStep(double span, int maxTicks);

// Every multiple of `step` from `low` to `high`, both included.
std::vector<double> ticks(double low, double high, double step);

// A time tick's label, in seconds since the start: "0:45", "12:30", "1:02:00", with tenths
// ("0:07.5") when the step is under a second; a minus sign before a time before the start.
std::string timeLabel(double seconds, double step);

// The time a cursor reads off: "1:02:03.456", always to the millisecond.
std::string cursorTimeLabel(double seconds);

// A value tick's label, with as many decimals as the step needs.
std::string valueLabel(double value, double step);

// How far a value axis reaches to show an extent: a tenth of its height spare above and below,
// and a span of at least `minSpan` around a value that does not move (a flat line sits in the
// middle, not on the edge). `fallback` when there is nothing to show.
ValueExtent valueAxisRange(std::optional<ValueExtent> extent, double minSpan, ValueExtent fallback);

// The least height of a value axis for a value of this kind: a value that hardly moves draws a
// nearly flat line instead of its noise blown up to the chart's full height.
double minValueSpan(UnitKind kind);

// How often a shown live chart redraws, in milliseconds: once per pixel column's time, so the
// line moves a pixel at a time, but no more than four times a second (every frame still has
// its place on the line; only the redraws are fewer) and at least every two seconds.
inline constexpr int kMinRefreshMs = 250;
inline constexpr int kMaxRefreshMs = 2000;
int refreshIntervalMs(double spanSeconds, int pixelColumns);

// The smallest span the time axis zooms into, in seconds: a few frames still show as a line.
inline constexpr double kMinZoomSpan = 0.5;

// The range zoomed by `factor` (under 1 zooms in) around the time `anchor`, which stays where
// it is on the screen; kept within `limits` and no narrower than kMinZoomSpan.
TimeRange zoomed(TimeRange range, double factor, double anchor, TimeRange limits);

// The range moved by `seconds` (positive: later), kept within `limits` without changing its
// span.
TimeRange panned(TimeRange range, double seconds, TimeRange limits);

// A range kept within `limits`: moved inside when it sticks out, no wider than they are and no
// narrower than kMinZoomSpan.
TimeRange clamped(TimeRange range, TimeRange limits);

} // namespace logic
