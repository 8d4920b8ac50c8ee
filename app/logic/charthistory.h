#pragma once

// What the chart window plots: the live values of the last half hour, sample by sample, kept in
// a ring that never grows, the span of it the window shows, and the few points per pixel column
// that draw that span as the full data would look.

#include "logic/datalogcolumns.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace logic {

inline constexpr std::size_t kChartColumns = kDatalogColumns.size();

// The live frames the line carries at most: 32 bytes of 10 bits each at 9600 baud.
inline constexpr int kLineFramesPerSecond = 30;

// The spans the window offers, in seconds, and the one it starts with.
inline constexpr std::array<int, 4> kChartSpans{30, 60, 5 * 60, 30 * 60};
inline constexpr int kDefaultChartSpan = 60;

// Samples the live history keeps: the longest span at the line's rate.
inline constexpr std::size_t kLiveHistoryCapacity =
    static_cast<std::size_t>(kChartSpans.back()) * kLineFramesPerSecond;

// One sample: its time in seconds and every column's value; NaN where the unit has no such
// value.
struct ChartSample
{
    double time = 0.0;
    std::array<double, kChartColumns> values{};
};

// The samples of the last `capacity`, oldest first. Once full, each new sample replaces the
// oldest. Times never go back: a sample older than the newest is refused.
class ChartHistory
{
public:
    explicit ChartHistory(std::size_t capacity);

    // False, and nothing kept, when the time is not a number or older than the newest sample's.
    bool append(double time, std::span<const double, kChartColumns> values);
    void clear();

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }

    // Sample i, 0 the oldest kept.
    double time(std::size_t i) const { return m_times[slot(i)]; }
    double value(std::size_t column, std::size_t i) const { return m_values[column][slot(i)]; }
    double firstTime() const { return time(0); }
    double lastTime() const { return time(m_size - 1); }

    // The first sample at or after `time`; size() when there is none.
    std::size_t lowerBound(double time) const;
    // The sample closest in time; size() when the history is empty.
    std::size_t nearest(double time) const;

    // Bytes the history holds once full.
    std::size_t memoryBytes() const;

private:
    std::size_t slot(std::size_t i) const
    {
        const std::size_t s = m_first + i;
        return s < m_capacity ? s : s - m_capacity;
    }

    std::vector<double> m_times;
    std::array<std::vector<double>, kChartColumns> m_values;
    std::size_t m_capacity = 0;
    std::size_t m_first = 0;
    std::size_t m_size = 0;
};

// A stretch of time, from `from` to `to` seconds.
struct TimeRange
{
    double from = 0.0;
    double to = 0.0;

    double span() const { return to - from; }
    bool operator==(const TimeRange &) const = default;
};

// What a live chart shows: the last `spanSeconds` up to the newest sample, or up to 0 before
// the first.
TimeRange followingRange(const ChartHistory &history, double spanSeconds);

// A point to draw; a NaN value breaks the line there.
struct ChartPoint
{
    double time;
    double value;
    bool operator==(const ChartPoint &) const = default;
};

// The points that draw one column over `range` on `columns` pixel columns: where a pixel column
// holds more than two samples, its lowest and highest in the order they came, which draws the
// same picture as every sample would; the samples just outside the range so that the line runs
// to the edges; a NaN point where values are missing, so the line breaks instead of bridging
// the gap. At most 2 * columns + a few points, however many samples the range holds.
std::vector<ChartPoint> decimate(const ChartHistory &history, std::size_t column, TimeRange range,
                                 int columns);

// The lowest and highest value of the points drawn; nothing when none has a value. The points
// just outside the range count: the line runs to them.
struct ValueExtent
{
    double low;
    double high;
    bool operator==(const ValueExtent &) const = default;
};
std::optional<ValueExtent> valueExtent(std::span<const ChartPoint> points);

} // namespace logic
