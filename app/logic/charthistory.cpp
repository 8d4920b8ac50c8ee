/*
 * Keeps a chart's samples in a fixed-capacity ring of per-column vectors, beside a bounded deque
 * of events; both accept only times that never go back. ChartRuns keeps one history per run of a
 * single unit. It compacts a run when a different unit appears, drops the oldest runs to bound
 * memory, and holds events back until a frame shows which run they belong to. decimateBy cuts the
 * samples in a visible range down to a low and a high per pixel column, with NaN points marking
 * gaps, and valueExtent measures those points for the value axis.
 */
#include "logic/charthistory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace logic {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

ChartHistory::ChartHistory(std::size_t capacity, std::size_t eventCapacity)
    : m_eventCapacity(eventCapacity > 0 ? eventCapacity : capacity)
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
    // Samples and events share one newest time, so neither may go back past the other; equal times
    // pass, and an empty history takes any non-NaN time.
    if (std::isnan(time) || ((m_size > 0 || !m_events.empty()) && time < m_newest))
        return false;
    m_newest = time;
    // Records per column whether any non-NaN value has come since the last clear().
    for (std::size_t c = 0; c < kChartColumns; ++c)
        m_hasValues[c] = m_hasValues[c] || !std::isnan(values[c]);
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
        // When full, the oldest slot is overwritten and m_first moves on to the next oldest, so
        // the ring keeps the newest `capacity` samples: capacity 3 holding t1, t2, t3 takes t4
        // into t1's slot and then reads t2, t3, t4.
        at = m_first;
        m_first = slot(1);
    }
    m_times[at] = time;
    for (std::size_t c = 0; c < kChartColumns; ++c)
        m_values[c][at] = values[c];
    // An event before the oldest sample has no line left beside it.
    while (!m_events.empty() && m_events.front().time < firstTime())
        m_events.pop_front();
    return true;
}

bool ChartHistory::addEvent(ChartEvent event)
{
    if (std::isnan(event.time) || ((m_size > 0 || !m_events.empty()) && event.time < m_newest))
        return false;
    m_newest = event.time;
    // A full event list drops its oldest event first, so it never grows past the event capacity.
    if (m_events.size() >= m_eventCapacity)
        m_events.pop_front();
    m_events.push_back(std::move(event));
    return true;
}

void ChartHistory::clear()
{
    m_first = 0;
    m_size = 0;
    // m_newest is left alone; with no samples and no events, append and addEvent accept any time
    // again anyway.
    m_times.clear();
    for (auto &values : m_values)
        values.clear();
    m_events.clear();
    m_hasValues.fill(false);
}

ChartHistory ChartHistory::compacted() const
{
    // The copy's capacity is exactly the sample count (at least 1, which the constructor needs).
    // Samples are copied oldest first, so the copy starts at slot 0 with no spare room.
    ChartHistory copy(std::max<std::size_t>(m_size, 1), m_eventCapacity);
    for (std::size_t i = 0; i < m_size; ++i) {
        copy.m_times.push_back(time(i));
        for (std::size_t c = 0; c < kChartColumns; ++c)
            copy.m_values[c].push_back(value(c, i));
    }
    copy.m_size = m_size;
    copy.m_events = m_events;
    copy.m_hasValues = m_hasValues;
    copy.m_newest = m_newest;
    return copy;
}

std::size_t ChartHistory::eventLowerBound(double time) const
{
    // addEvent keeps events in time order, so a binary search finds the first event at or after
    // `time`.
    return static_cast<std::size_t>(
        std::lower_bound(m_events.begin(), m_events.end(), time,
                         [](const ChartEvent &e, double t) { return e.time < t; }) -
        m_events.begin());
}

std::size_t ChartHistory::lowerBound(double time) const
{
    // A binary search over logical indices, oldest first, which works because times never
    // decrease; the result is the first sample at or after `time`, or size() when there is none.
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
    // Ties go to the earlier sample: with samples at 1 and 3, time 2 returns the one at 1.
    return time - this->time(after - 1) <= this->time(after) - time ? after - 1 : after;
}

std::size_t ChartHistory::memoryBytes() const
{
    // Counts the reserved room of the time vector and of every column, not just the samples held.
    return sizeof(*this) + (1 + kChartColumns) * m_capacity * sizeof(double);
}

ChartRuns::ChartRuns(std::size_t capacity, std::size_t maxRuns)
    : m_capacity(capacity), m_maxRuns(std::max<std::size_t>(maxRuns, 1))
{
    // The first run has no unit until its first frame arrives.
    m_runs.push_back({m_nextId++, std::nullopt, ChartHistory(capacity)});
}

std::optional<std::size_t> ChartRuns::indexOf(int id) const
{
    for (std::size_t i = 0; i < m_runs.size(); ++i)
        if (m_runs[i].id == id)
            return i;
    return std::nullopt;
}

void ChartRuns::startRun(const ChartUnit &unit)
{
    Run &ended = m_runs.back();
    // The ended run is compacted to give back its unused room before another full-capacity history
    // is made.
    ended.history = ended.history.compacted();
    m_runs.push_back({m_nextId++, unit, ChartHistory(m_capacity)});
    // The runs that ended share one history's room, the newest of them kept whole.
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 1 < m_runs.size(); ++i)
        kept += m_runs[i].history.size();
    // The oldest runs go until at most m_maxRuns remain and the ended runs fit one capacity, but
    // the last two runs are never dropped for size. Capacity 1000 with ended runs of 700 and 600
    // drops the 700.
    while (m_runs.size() > m_maxRuns || (m_runs.size() > 2 && kept > m_capacity)) {
        kept -= m_runs.front().history.size();
        m_runs.pop_front();
    }
}

bool ChartRuns::append(double time, const ChartUnit &unit,
                       std::span<const double, kChartColumns> values)
{
    Run &run = m_runs.back();
    // A new run starts only when the unit changes and the current run already holds samples or
    // events; an empty run, or one with no unit yet, just takes this unit.
    if (run.unit && *run.unit != unit && (!run.history.empty() || run.history.eventCount() > 0))
        startRun(unit);
    else
        run.unit = unit;
    // The events that waited for the unit came before its frame.
    m_unitKnown = true;
    flushWaiting();
    return m_runs.back().history.append(time, values);
}

void ChartRuns::linkUp(ChartEvent event)
{
    // Events already waiting are flushed first. Events after the link comes up then wait for the
    // next frame, so they land in the run of the unit that answers.
    flushWaiting();
    m_unitKnown = false;
    addEvent(std::move(event));
}

void ChartRuns::addEvent(ChartEvent event)
{
    if (m_unitKnown)
        m_runs.back().history.addEvent(std::move(event));
    else
        m_waiting.push_back(std::move(event));
}

void ChartRuns::linkLost(ChartEvent event)
{
    // A lost link marks the unit as known, so waiting events and this one go into the current run.
    m_unitKnown = true;
    flushWaiting();
    ChartHistory &history = m_runs.back().history;
    if (!history.empty()) {
        std::array<double, kChartColumns> gap;
        gap.fill(kNaN);
        // An all-NaN sample at the event's time makes the drawn line break there.
        history.append(event.time, gap);
    }
    history.addEvent(std::move(event));
}

void ChartRuns::flushWaiting()
{
    // While the unit is unknown nothing is flushed and the events keep waiting.
    if (!m_unitKnown)
        return;
    for (ChartEvent &e : m_waiting)
        m_runs.back().history.addEvent(std::move(e));
    m_waiting.clear();
}

TimeRange followingRange(const ChartHistory &history, double spanSeconds)
{
    // The range ends at the newest sample, or at 0 for an empty history, and reaches spanSeconds
    // back.
    const double end = history.empty() ? 0.0 : history.lastTime();
    return {end - spanSeconds, end};
}

namespace {

template <typename ValueOf>
std::vector<ChartPoint> decimateBy(const ChartHistory &history, TimeRange range, int columns,
                                   const ValueOf &valueOf)
{
    std::vector<ChartPoint> points;
    if (history.empty() || !(range.span() > 0))
        return points;
    // At least one bucket, so a columns of 0 or less still draws.
    const std::size_t buckets = static_cast<std::size_t>(std::max(columns, 1));
    // The sample before the range and the one after it, so the line reaches the edges.
    std::size_t first = history.lowerBound(range.from);
    if (first > 0)
        --first;
    std::size_t end = history.lowerBound(range.to);
    if (end < history.size())
        ++end;
    // Reserves for the samples in reach or for two points per column plus a few for edges and
    // gaps, whichever is fewer.
    points.reserve(std::min(end - first, 2 * buckets + 4));

    const double bucketWidth = range.span() / static_cast<double>(buckets);
    // Every sample's pixel column worked out the same way, so that a sample on a column's edge
    // belongs to exactly one.
    const auto bucketOf = [&](double t) {
        // The min keeps rounding from putting a time just under range.to into a column past the
        // last.
        return std::min(static_cast<std::size_t>((t - range.from) / bucketWidth), buckets - 1);
    };
    bool gapOpen = false; // a NaN point was the last one added
    const auto add = [&](double t, double v) {
        // A run of NaNs becomes one NaN point, and a NaN before any point is dropped because it
        // breaks no line.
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
            add(t, valueOf(i));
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
            // Low and high are added in time order so the line passes through them as the samples
            // did; a single sample adds one point.
            const std::size_t a = std::min(low, high), b = std::max(low, high);
            add(history.time(a), valueOf(a));
            if (b != a)
                add(history.time(b), valueOf(b));
            low = high = end;
        };
        do {
            const double v = valueOf(i);
            // A NaN ends the column's current pair: the low and high so far are added, then the
            // gap, and later samples in the same column start a new pair.
            if (std::isnan(v)) {
                flush();
                add(history.time(i), v);
            } else {
                if (low == end || v < valueOf(low))
                    low = i;
                if (high == end || v > valueOf(high))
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

} // namespace

std::vector<ChartPoint> decimate(const ChartHistory &history, std::size_t column, TimeRange range,
                                 int columns)
{
    // A column past the last gives no points.
    if (column >= kChartColumns)
        return {};
    return decimateBy(history, range, columns,
                      [&history, column](std::size_t i) { return history.value(column, i); });
}

std::vector<ChartPoint> decimateWith(const ChartHistory &history, TimeRange range, int columns,
                                     const std::function<double(std::size_t)> &valueOf)
{
    return decimateBy(history, range, columns, valueOf);
}

std::optional<ValueExtent> valueExtent(std::span<const ChartPoint> points)
{
    std::optional<ValueExtent> extent;
    for (const ChartPoint &p : points) {
        // NaN points, which mark gaps, are skipped, so an empty or all-NaN list gives nothing.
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
