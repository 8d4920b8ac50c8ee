#include "logic/charthistory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace logic {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

ChartHistory::ChartHistory(std::size_t capacity)
{
    if (capacity == 0)
        throw std::invalid_argument("a chart history holds at least one sample");
    // Room is set aside but filled only as samples come: a program that never charts, or
    // charts a short session, keeps its memory.
    m_capacity = capacity;
    m_times.reserve(capacity);
    for (auto &values : m_values)
        values.reserve(capacity);
}

bool ChartHistory::append(double time, std::span<const double, kChartColumns> values)
{
    if (std::isnan(time) || (m_size > 0 && time < lastTime()))
        return false;
    if (m_times.size() < m_capacity) {
        // Still filling: until the history is full once, the oldest sample is at slot 0.
        m_times.push_back(time);
        for (std::size_t c = 0; c < kChartColumns; ++c)
            m_values[c].push_back(values[c]);
        ++m_size;
        return true;
    }
    std::size_t at;
    if (m_size < m_capacity) {
        at = slot(m_size);
        ++m_size;
    } else {
        at = m_first;
        m_first = slot(1);
    }
    m_times[at] = time;
    for (std::size_t c = 0; c < kChartColumns; ++c)
        m_values[c][at] = values[c];
    return true;
}

void ChartHistory::clear()
{
    m_first = 0;
    m_size = 0;
    m_times.clear();
    for (auto &values : m_values)
        values.clear();
}

std::size_t ChartHistory::lowerBound(double time) const
{
    std::size_t low = 0, high = m_size;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (this->time(mid) < time)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

std::size_t ChartHistory::nearest(double time) const
{
    if (m_size == 0)
        return 0;
    const std::size_t after = lowerBound(time);
    if (after == 0)
        return 0;
    if (after == m_size)
        return m_size - 1;
    return time - this->time(after - 1) <= this->time(after) - time ? after - 1 : after;
}

std::size_t ChartHistory::memoryBytes() const
{
    return sizeof(*this) + (1 + kChartColumns) * m_capacity * sizeof(double);
}

TimeRange followingRange(const ChartHistory &history, double spanSeconds)
{
    const double end = history.empty() ? 0.0 : history.lastTime();
    return {end - spanSeconds, end};
}

std::vector<ChartPoint> decimate(const ChartHistory &history, std::size_t column, TimeRange range,
                                 int columns)
{
    std::vector<ChartPoint> points;
    if (history.empty() || column >= kChartColumns || !(range.span() > 0))
        return points;
    const std::size_t buckets = static_cast<std::size_t>(std::max(columns, 1));
    // The sample before the range and the one after it, so the line reaches the edges.
    std::size_t first = history.lowerBound(range.from);
    if (first > 0)
        --first;
    std::size_t end = history.lowerBound(range.to);
    if (end < history.size())
        ++end;
    points.reserve(std::min(end - first, 2 * buckets + 4));

    const double bucketWidth = range.span() / static_cast<double>(buckets);
    // Every sample's pixel column worked out the same way, so that a sample on a column's edge
    // belongs to exactly one.
    const auto bucketOf = [&](double t) {
        return std::min(static_cast<std::size_t>((t - range.from) / bucketWidth), buckets - 1);
    };
    bool gapOpen = false; // a NaN point was the last one added
    const auto add = [&](double t, double v) {
        if (std::isnan(v)) {
            if (!gapOpen && !points.empty())
                points.push_back({t, kNaN});
            gapOpen = true;
            return;
        }
        gapOpen = false;
        points.push_back({t, v});
    };

    std::size_t i = first;
    while (i < end) {
        const double t = history.time(i);
        // Samples outside the range stand for themselves.
        if (t < range.from || t >= range.to) {
            add(t, history.value(column, i));
            ++i;
            continue;
        }
        const std::size_t bucket = bucketOf(t);
        // The samples of this pixel column: its lowest and highest, in the order they came; a
        // missing value breaks the line where it is.
        std::size_t low = end, high = end;
        const auto flush = [&] {
            if (low == end)
                return;
            const std::size_t a = std::min(low, high), b = std::max(low, high);
            add(history.time(a), history.value(column, a));
            if (b != a)
                add(history.time(b), history.value(column, b));
            low = high = end;
        };
        do {
            const double v = history.value(column, i);
            if (std::isnan(v)) {
                flush();
                add(history.time(i), v);
            } else {
                if (low == end || v < history.value(column, low))
                    low = i;
                if (high == end || v > history.value(column, high))
                    high = i;
            }
            ++i;
        } while (i < end && history.time(i) < range.to && bucketOf(history.time(i)) == bucket);
        flush();
    }
    if (gapOpen && !points.empty() && std::isnan(points.back().value))
        points.pop_back(); // a gap at the end breaks nothing
    return points;
}

std::optional<ValueExtent> valueExtent(std::span<const ChartPoint> points)
{
    std::optional<ValueExtent> extent;
    for (const ChartPoint &p : points) {
        if (std::isnan(p.value))
            continue;
        if (!extent)
            extent = ValueExtent{p.value, p.value};
        extent->low = std::min(extent->low, p.value);
        extent->high = std::max(extent->high, p.value);
    }
    return extent;
}

} // namespace logic
