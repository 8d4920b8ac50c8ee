#pragma once

// What the chart window plots: the live values of the last half hour, sample by sample, kept in
// a ring that never grows, the span of it the window shows, and the few points per pixel column
// that draw that span as the full data would look.

#include "logic/datalogcolumns.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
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

// What happened on the link at a moment of the time line: a marker across every strip.
enum class ChartEventKind {
    Connect,  // the link came up
    LinkLost, // the link was reset
    Unit,     // a unit was identified
    Edit,     // a parameter frame went out: a setting's new value
    Write,    // the write command went out
    Switch,   // the 4/6 switch command went out
    Other,    // any other row of a datalog's event column, shown as it is
};

struct ChartEvent
{
    double time = 0.0;
    ChartEventKind kind = ChartEventKind::Other;
    std::string text;          // what the marker says: "Ad/RPM = 101"
    std::uint8_t modelByte{0}; // ChartEventKind::Unit: the unit's model byte
    bool operator==(const ChartEvent &) const = default;
};

// The samples of the last `capacity`, oldest first, and the events among them. Once full, each
// new sample replaces the oldest, and the events before the oldest sample kept go with it. Times
// never go back: a sample or an event older than the newest of either is refused.
class ChartHistory
{
public:
    // Events are kept up to `eventCapacity`, by default as many as samples.
    explicit ChartHistory(std::size_t capacity, std::size_t eventCapacity = 0);

    // False, and nothing kept, when the time is not a number or older than the newest sample's
    // or event's.
    bool append(double time, std::span<const double, kChartColumns> values);
    // False, and nothing kept, on the same terms. A flood of events beyond the event capacity
    // drops the oldest.
    bool addEvent(ChartEvent event);
    void clear();

    // A copy that holds only what this one holds: a run that is over keeps no room to grow.
    ChartHistory compacted() const;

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

    // Whether any sample kept or dropped since the last clear() had a value in the column: a
    // unit without such a value (the idle stepper of an ignition unit) leaves it without.
    bool hasValues(std::size_t column) const
    {
        return column < kChartColumns && m_hasValues[column];
    }

    std::size_t eventCount() const { return m_events.size(); }
    // Event i, 0 the oldest kept.
    const ChartEvent &event(std::size_t i) const { return m_events[i]; }
    // The first event at or after `time`; eventCount() when there is none.
    std::size_t eventLowerBound(double time) const;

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
    std::size_t m_eventCapacity = 0;
    std::deque<ChartEvent> m_events;
    std::array<bool, kChartColumns> m_hasValues{};
    double m_newest = 0.0; // of the samples and events; meaningless while both are empty
};

// A unit as the charts tell one from another: by its model byte and its lot date (parameter
// positions 14 and 15), as the calibration's record of units does.
struct ChartUnit
{
    std::uint8_t modelByte = 0;
    int lot = 0;
    bool operator==(const ChartUnit &) const = default;
};

// Runs the live history keeps at most: the one filling and those before it.
inline constexpr std::size_t kMaxChartRuns = 8;

// The live history as runs, one for each unit met in turn: a new unit starts a run of its own
// instead of carrying on the line of the one before. The run filling holds the last `capacity`
// samples; the runs before it, kept as they ended, share another `capacity` between them, the
// oldest dropped first, and there are at most `maxRuns` runs in all.
//
// The link's events belong to the unit it talks to. From the moment the link comes up until its
// first live frame says which unit that is, events wait; they join that unit's run (a new one,
// for another unit) with the frame, or the run filling when the link is lost first.
class ChartRuns
{
public:
    struct Run
    {
        int id = 0; // counts from 1 and is never used again
        std::optional<ChartUnit> unit;
        ChartHistory history;
    };

    explicit ChartRuns(std::size_t capacity, std::size_t maxRuns = kMaxChartRuns);

    // A live frame's values. False, and nothing kept, when the history refuses them.
    bool append(double time, const ChartUnit &unit, std::span<const double, kChartColumns> values);
    // The link came up: the unit it leads to is not known until its first frame.
    void linkUp(ChartEvent event);
    // An event of the link; it waits while the unit is not known.
    void addEvent(ChartEvent event);
    // The link was reset at `event.time`: the lines break there.
    void linkLost(ChartEvent event);

    std::size_t size() const { return m_runs.size(); }
    const Run &run(std::size_t i) const { return m_runs[i]; }
    // The run filling, the last.
    const Run &current() const { return m_runs.back(); }
    // Where the run with this id is, or nothing when it was dropped.
    std::optional<std::size_t> indexOf(int id) const;

private:
    void flushWaiting();
    void startRun(const ChartUnit &unit);

    std::size_t m_capacity;
    std::size_t m_maxRuns;
    std::deque<Run> m_runs;
    std::vector<ChartEvent> m_waiting;
    bool m_unitKnown = true;
    int m_nextId = 1;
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
// The same for a value worked out from each sample: `valueOf(i)` of sample i.
std::vector<ChartPoint> decimateWith(const ChartHistory &history, TimeRange range, int columns,
                                     const std::function<double(std::size_t)> &valueOf);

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
