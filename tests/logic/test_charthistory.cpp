// The chart window's history and axes: the ring of samples, the span it shows, the points that
// draw it, and the ticks, labels and ranges of its axes.
#include "logic/chartaxis.h"
#include "logic/charthistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace logic;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::array<double, kChartColumns> row(double first, double others = 0.0)
{
    std::array<double, kChartColumns> values;
    values.fill(others);
    values[0] = first;
    return values;
}

// A history of the given (time, value of column 0) samples.
ChartHistory historyOf(std::initializer_list<std::pair<double, double>> samples,
                       std::size_t capacity = 64)
{
    ChartHistory history(capacity);
    for (const auto &[t, v] : samples)
        EXPECT_TRUE(history.append(t, row(v)));
    return history;
}

std::vector<double> times(const ChartHistory &h)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < h.size(); ++i)
        out.push_back(h.time(i));
    return out;
}

// NaN compares unequal to itself: points are compared with NaN as a marker.
std::string text(const std::vector<ChartPoint> &points)
{
    std::string out;
    for (const ChartPoint &p : points)
        out += "(" + std::to_string(p.time).substr(0, 5) + "," +
               (std::isnan(p.value) ? std::string("gap") : std::to_string(p.value).substr(0, 5)) +
               ")";
    return out;
}

} // namespace

// Each case appends samples at times 0, 1, 2 and so on, with column 0 set to ten times the time.
// It then checks that only the newest `capacity` samples remain, oldest first. For example,
// capacity 3 after 11 appends keeps times 8, 9 and 10, the last three of 0 to 10.
TEST(ChartHistory, TheRingKeepsTheNewestSamplesInOrder)
{
    struct Case
    {
        const char *name;
        std::size_t capacity;
        int appended;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {"empty", 3, 0, {}},
        {"part full", 3, 2, {0, 1}},
        {"just full", 3, 3, {0, 1, 2}},
        {"wrapped once", 3, 4, {1, 2, 3}},
        {"wrapped many times", 3, 11, {8, 9, 10}},
        {"one slot", 1, 5, {4}},
    };
    for (const Case &c : cases) {
        ChartHistory h(c.capacity);
        for (int i = 0; i < c.appended; ++i)
            ASSERT_TRUE(h.append(i, row(i * 10.0)));
        EXPECT_EQ(times(h), c.kept) << c.name;
        // Values are read by the same index as times, so finding ten times `kept[i]` at index `i`
        // shows that each time stays paired with its value across the wrap.
        for (std::size_t i = 0; i < h.size(); ++i)
            EXPECT_EQ(h.value(0, i), c.kept[i] * 10.0) << c.name;
    }

    // Cleared after wrapping (a new connection), it fills and wraps again from the start.
    ChartHistory h(3);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(h.append(i, row(i * 10.0)));
    // After `clear()`, two appends give 10 and 11 and two more wrap to 11, 12, 13. So nothing from
    // the five earlier samples survives, and the wrap starts over.
    h.clear();
    EXPECT_TRUE(h.empty());
    for (int i = 10; i < 12; ++i)
        ASSERT_TRUE(h.append(i, row(i * 10.0)));
    EXPECT_EQ(times(h), (std::vector<double>{10, 11}));
    for (int i = 12; i < 14; ++i)
        ASSERT_TRUE(h.append(i, row(i * 10.0)));
    EXPECT_EQ(times(h), (std::vector<double>{11, 12, 13}));
    EXPECT_EQ(h.value(0, 2), 130.0);
}

// A time equal to the newest is accepted; an earlier time or NaN is refused. A refused append
// leaves the size and the newest value as they were.
TEST(ChartHistory, RefusesATimeThatGoesBackOrIsNoNumber)
{
    struct Case
    {
        const char *name;
        double time;
        bool kept;
    };
    const Case cases[] = {
        {"later", 2.5, true},
        {"the same time", 2.0, true},
        {"earlier", 1.999, false},
        {"not a number", kNaN, false},
    };
    for (const Case &c : cases) {
        ChartHistory h = historyOf({{1, 1}, {2, 2}});
        EXPECT_EQ(h.append(c.time, row(9)), c.kept) << c.name;
        EXPECT_EQ(h.size(), c.kept ? 3u : 2u) << c.name;
        // Index `size() - 1` is the newest sample: 9 when the append was kept, otherwise still the
        // 2 from `historyOf`.
        EXPECT_EQ(h.value(0, h.size() - 1), c.kept ? 9.0 : 2.0) << c.name;
    }
}

TEST(ChartHistory, FindsSamplesByTimeAcrossTheWrap)
{
    // Capacity 4 after 6 samples: times 2, 3, 4, 5 kept, the ring's start in its middle.
    ChartHistory h(4);
    for (int i = 0; i < 6; ++i)
        h.append(i, row(i));
    struct Case
    {
        double time;
        std::size_t lowerBound;
        std::size_t nearest;
    };
    // `lowerBound` gives the first index whose time is not before the query, or `size()` (4) past
    // the end. `nearest` picks the closer sample; at 3.5, exactly between indices 1 and 2, it
    // picks the earlier one. Queries before the first sample map to index 0.
    const Case cases[] = {
        {0.0, 0, 0}, {2.0, 0, 0}, {2.4, 1, 0}, {2.6, 1, 1}, {3.5, 2, 1}, // halfway: the earlier one
        {5.0, 3, 3}, {9.0, 4, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(h.lowerBound(c.time), c.lowerBound) << c.time;
        EXPECT_EQ(h.nearest(c.time), c.nearest) << c.time;
    }
    // An empty history still answers `nearest` with 0.
    EXPECT_EQ(ChartHistory(2).nearest(1.0), 0u);
}

TEST(ChartHistory, HalfAnHourAtTheLinesRateFitsInItsMemoryBudget)
{
    ChartHistory h(kLiveHistoryCapacity);
    // After overfilling by 10 samples, `memoryBytes()` must be unchanged, so wrapping reuses the
    // storage made at construction. The total must stay under 20 MB.
    EXPECT_EQ(kLiveHistoryCapacity, 54000u); // 30 min at 30 frames a second
    // Filling it allocates nothing more.
    const std::size_t before = h.memoryBytes();
    for (std::size_t i = 0; i < kLiveHistoryCapacity + 10; ++i)
        h.append(static_cast<double>(i) / kLineFramesPerSecond, row(1));
    EXPECT_EQ(h.memoryBytes(), before);
    EXPECT_LT(before, 20u * 1000 * 1000);
    EXPECT_EQ(h.size(), kLiveHistoryCapacity);
}

TEST(ChartHistory, FollowingShowsTheLastSpanUpToTheNewestSample)
{
    // With no samples the span ends at 0, giving {-60, 0}. Otherwise it ends at the newest time
    // and reaches back `span` seconds: newest 75 with span 60 gives {15, 75}, leaving the sample
    // at 1 outside.
    EXPECT_EQ(followingRange(ChartHistory(4), 60), (TimeRange{-60, 0}));
    EXPECT_EQ(followingRange(historyOf({{1, 0}, {75, 0}}), 60), (TimeRange{15, 75}));
    EXPECT_EQ(followingRange(historyOf({{1, 0}, {75, 0}}), 30), (TimeRange{45, 75}));
}

// `decimate` reduces column 0 to at most a low and a high per pixel column, emitted in time order
// rather than value order.
TEST(ChartDecimation, KeepsEachPixelColumnsLowestAndHighestInOrder)
{
    struct Case
    {
        const char *name;
        ChartHistory history;
        TimeRange range;
        int columns;
        std::string points;
    };
    // With one column covering the whole range, only the high (9 at time 1) and the low (1 at time
    // 2) of 5, 9, 1, 4 survive. A run of NaN samples becomes a single gap point after the last
    // valid point, and leading or trailing NaNs add no gap. Samples just outside the range on
    // either side are still emitted.
    Case cases[] = {
        {"fewer samples than columns: every one",
         historyOf({{0, 1}, {1, 2}, {2, 3}}),
         {0, 3},
         10,
         "(0.000,1.000)(1.000,2.000)(2.000,3.000)"},
        {"one column: its low and high in time order",
         historyOf({{0, 5}, {1, 9}, {2, 1}, {3, 4}}),
         {0, 4},
         1,
         "(1.000,9.000)(2.000,1.000)"},
        {"the low before the high",
         historyOf({{0, 5}, {1, 1}, {2, 9}, {3, 4}}),
         {0, 4},
         1,
         "(1.000,1.000)(2.000,9.000)"},
        {"two columns",
         historyOf({{0, 5}, {1, 9}, {2, 1}, {3, 4}, {4, 3}, {5, 8}}),
         {0, 6},
         2,
         "(1.000,9.000)(2.000,1.000)(4.000,3.000)(5.000,8.000)"},
        {"a flat column gives one point",
         historyOf({{0, 7}, {1, 7}, {2, 7}}),
         {0, 3},
         1,
         "(0.000,7.000)"},
        {"the samples just outside the range reach the edges",
         historyOf({{0, 1}, {10, 2}, {20, 3}, {30, 4}}),
         {5, 25},
         10,
         "(0.000,1.000)(10.00,2.000)(20.00,3.000)(30.00,4.000)"},
        {"a missing value breaks the line",
         historyOf({{0, 1}, {1, kNaN}, {2, kNaN}, {3, 4}}),
         {0, 4},
         10,
         "(0.000,1.000)(1.000,gap)(3.000,4.000)"},
        {"a missing value inside a column splits it",
         historyOf({{0, 5}, {1, 9}, {2, kNaN}, {3, 1}, {4, 4}}),
         {0, 5},
         1,
         "(0.000,5.000)(1.000,9.000)(2.000,gap)(3.000,1.000)(4.000,4.000)"},
        {"no value at all: nothing to draw", historyOf({{0, kNaN}, {1, kNaN}}), {0, 2}, 4, ""},
        {"missing at the start and end: no dangling gap",
         historyOf({{0, kNaN}, {1, 3}, {2, kNaN}}),
         {0, 3},
         4,
         "(1.000,3.000)"},
        {"a range before every sample: the first one only",
         historyOf({{10, 1}, {11, 2}}),
         {0, 5},
         4,
         "(10.00,1.000)"},
        {"an empty range", historyOf({{0, 1}}), {3, 3}, 4, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(decimate(c.history, 0, c.range, c.columns)), c.points) << c.name;
}

TEST(ChartDecimation, SamplesOnThePixelColumnsEdgesAreEachDrawnOnce)
{
    // Times that fall on the columns' edges, or a rounding error away from them.
    struct Case
    {
        double step;
        TimeRange range;
        int columns;
    };
    const Case cases[] = {
        {2.0, {2100 - 60, 2100}, 845}, {2.0, {2100 - 300, 2100}, 150}, {0.1, {0.3, 0.9}, 6},
        {1.0 / 30, {10, 20}, 300},     {0.5, {-59.5, 0.5}, 120},
    };
    for (const Case &c : cases) {
        ChartHistory h(4096);
        // Times are `i * step`, so steps such as 0.1 or 1/30 carry floating-point error that puts
        // samples on or just beside column edges. Samples run one time unit past `range.to`.
        for (int i = 0; i * c.step <= c.range.to + 1; ++i)
            h.append(i * c.step, row(i % 3));
        const auto points = decimate(h, 0, c.range, c.columns);
        EXPECT_FALSE(points.empty()) << c.step;
        // Strictly increasing times show that no sample on a shared edge was emitted by both
        // neighbouring columns.
        for (std::size_t i = 1; i < points.size(); ++i)
            ASSERT_LT(points[i - 1].time, points[i].time) << c.step;
    }
}

TEST(ChartDecimation, AnyNumberOfSamplesGivesAtMostTwoPointsAPixelColumn)
{
    ChartHistory h(kLiveHistoryCapacity);
    for (std::size_t i = 0; i < kLiveHistoryCapacity; ++i)
        h.append(i / 30.0, row(std::sin(static_cast<double>(i) / 7.0)));
    // The range ends 0.001 after the last time so that the newest sample lies inside it.
    const TimeRange all{h.firstTime(), h.lastTime() + 0.001};
    for (const int columns : {1, 100, 1000, 2000}) {
        const auto points = decimate(h, 0, all, columns);
        // The bound allows a low and a high per column, plus two for the samples just beyond the
        // range's edges.
        EXPECT_LE(points.size(), 2u * columns + 2) << columns;
        // Every column still reaches the curve's full height.
        const auto extent = valueExtent(points);
        ASSERT_TRUE(extent);
        // Extremes within 1e-3 of -1 and 1 show that each column's peak survives, even when 54000
        // samples fall into a single column.
        EXPECT_NEAR(extent->low, -1.0, 1e-3);
        EXPECT_NEAR(extent->high, 1.0, 1e-3);
        for (std::size_t i = 1; i < points.size(); ++i)
            ASSERT_LT(points[i - 1].time, points[i].time) << columns;
    }
}

TEST(ChartAxis, TimeTicksFallOnClockSteps)
{
    struct Case
    {
        double span;
        int maxTicks;
        double step;
    };
    // The step is the smallest clock step giving at most `maxTicks` intervals. For 100 s and 4
    // ticks the step must be at least 25, so 30 is chosen; 20 would give 5. Past the list it
    // rounds up to whole days: 30 days / 4 = 7.5 days becomes 8.
    const Case cases[] = {
        {30, 6, 5},
        {60, 6, 10},
        {300, 6, 60},
        {1800, 6, 300},
        {3600, 6, 600},
        {2, 10, 0.2},
        {0.5, 10, 0.1},
        {45, 3, 15},
        {100, 4, 30},
        {3600 * 5, 4, 7200},
        {86400 * 30, 4, 86400 * 8}, // past the list: whole days
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(timeTickStep(c.span, c.maxTicks), c.step) << c.span << "/" << c.maxTicks;
}

TEST(ChartAxis, ValueTicksAreOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case
    {
        double span;
        int maxTicks;
        double step;
    };
    // The step is `span / maxTicks` rounded up to 1, 2 or 5 times a power of ten: 7000 / 4 = 1750
    // becomes 2000, and 5 / 4 = 1.25 becomes 2. A zero or NaN span gives 1.
    const Case cases[] = {
        {10, 5, 2},      {10, 10, 1},  {7000, 4, 2000}, {5, 4, 2},    {0.8, 4, 0.2},
        {0.05, 5, 0.01}, {100, 2, 50}, {0, 4, 1},       {kNaN, 4, 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(valueTickStep(c.span, c.maxTicks), c.step) << c.span << "/" << c.maxTicks;
}

TEST(ChartAxis, TicksAreTheStepsMultiplesWithinTheRange)
{
    struct Case
    {
        double low, high, step;
        std::vector<double> ticks;
    };
    // Ticks are the multiples of `step` from `low` to `high`, both ends included (0 to 30 gives 0
    // and 30). The list is empty when no multiple fits, the range is reversed, the step is 0, or
    // the count would be about 1e9.
    const Case cases[] = {
        {0, 30, 10, {0, 10, 20, 30}},
        {-25, 5, 10, {-20, -10, 0}},
        {0.05, 0.35, 0.1, {0.1, 0.2, 0.3}},
        {3, 4, 10, {}},
        {5, 1, 1, {}},   // upside down
        {0, 1, 0, {}},   // no step
        {0, 1e9, 1, {}}, // far too many to draw
    };
    for (const Case &c : cases) {
        const auto got = ticks(c.low, c.high, c.step);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.low << ".." << c.high;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.ticks[i], 1e-12);
    }
}

TEST(ChartAxis, LabelsReadAsAClock)
{
    struct Case
    {
        double seconds, step;
        const char *label;
    };
    // Below an hour the label is m:ss; from an hour it is h:mm:ss. The decimals follow the step:
    // 7.5 at step 0.5 shows one decimal. Rounding can carry, so 59.96 at one decimal becomes
    // 1:00.0. A negative time that rounds to zero, such as -0.01 at step 1, shows no minus sign.
    const Case cases[] = {
        {0, 10, "0:00"},        {45, 5, "0:45"},      {750, 60, "12:30"},
        {3720, 600, "1:02:00"}, {7.5, 0.5, "0:07.5"}, {59.96, 0.1, "1:00.0"},
        {-30, 10, "-0:30"},     {-0.01, 1, "0:00"},   {36000, 3600, "10:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timeLabel(c.seconds, c.step), c.label) << c.seconds;
    // Cursor labels always carry three decimals: 3723.4567 is 1 h, 2 min and 3.457 s.
    EXPECT_EQ(cursorTimeLabel(3723.4567), "1:02:03.457");
    EXPECT_EQ(cursorTimeLabel(0.5), "0:00.500");
}

TEST(ChartAxis, ValueLabelsHaveTheDecimalsOfTheStep)
{
    struct Case
    {
        double value, step;
        const char *label;
    };
    // The decimals are those of the step, so 0.25 at step 0.05 keeps two. A rounding residue such
    // as 1e-17 prints as plain 0.0, with no exponent or minus sign.
    const Case cases[] = {
        {2000, 500, "2000"}, {0.4, 0.2, "0.4"},   {0.25, 0.05, "0.25"},
        {-20, 10, "-20"},    {1e-17, 0.1, "0.0"}, {3, 1, "3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(valueLabel(c.value, c.step), c.label) << c.value;
}

TEST(ChartAxis, ValueAxisLeavesRoomAroundTheLine)
{
    struct Case
    {
        const char *name;
        std::optional<ValueExtent> extent;
        ValueExtent range;
    };
    // A tenth of the extent's height is added on each side: 0 to 100 becomes -10 to 110. A flat
    // line or a band too narrow is widened to a span of 1 about its middle (5 to 5.5 centres on
    // 5.25). With no extent the result is {0, 1}, the same as the last argument.
    const Case cases[] = {
        {"a tenth spare each side", ValueExtent{0, 100}, {-10, 110}},
        {"a flat line in the middle", ValueExtent{5, 5}, {4.5, 5.5}},
        {"a narrow band widened", ValueExtent{5, 5.5}, {4.75, 5.75}},
        {"nothing to show", std::nullopt, {0, 1}},
    };
    for (const Case &c : cases) {
        const ValueExtent got = valueAxisRange(c.extent, 1.0, {0, 1});
        EXPECT_NEAR(got.low, c.range.low, 1e-12) << c.name;
        EXPECT_NEAR(got.high, c.range.high, 1e-12) << c.name;
    }
}

TEST(ChartAxis, ZoomAndPanStayWithinTheLog)
{
    const TimeRange log{0, 3600};
    struct Case
    {
        const char *name;
        TimeRange range;
        TimeRange expected;
    };
    // The anchor keeps its fraction of the span: 125 is a quarter into 100 to 200, so the new
    // 50-wide span starts 12.5 before it, at 112.5. A range wider than the log becomes the log.
    // One running past an end is shifted inside with its width kept. Zooming stops at a span of
    // 0.5, and a NaN factor or pan distance leaves the range unchanged.
    const Case cases[] = {
        {"zoom in around the middle", zoomed({0, 3600}, 0.5, 1800, log), {900, 2700}},
        {"zoom in around the left edge", zoomed({0, 3600}, 0.5, 0, log), {0, 1800}},
        {"the anchor keeps its place", zoomed({100, 200}, 0.5, 125, log), {112.5, 162.5}},
        {"zoom out no wider than the log", zoomed({100, 200}, 100, 150, log), {0, 3600}},
        {"zoom out at the end moves inside", zoomed({3500, 3600}, 4, 3600, log), {3200, 3600}},
        {"zoom in no closer than the least span",
         zoomed({10, 11}, 0.01, 10.5, log),
         {10.25, 10.75}},
        {"no factor: unchanged", zoomed({10, 20}, kNaN, 15, log), {10, 20}},
        {"pan later", panned({100, 200}, 50, log), {150, 250}},
        {"pan past the end stops there", panned({100, 200}, 5000, log), {3500, 3600}},
        {"pan before the start stops there", panned({100, 200}, -500, log), {0, 100}},
        {"pan by no number: unchanged", panned({100, 200}, kNaN, log), {100, 200}},
        {"a log shorter than the least span", clamped({0, 10}, {5, 5.1}), {5, 5.5}},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(c.range.from, c.expected.from, 1e-9) << c.name;
        EXPECT_NEAR(c.range.to, c.expected.to, 1e-9) << c.name;
    }
}

TEST(ChartAxis, LiveChartsRedrawOncePerPixelColumnWithinLimits)
{
    struct Case
    {
        double span;
        int columns;
        int ms;
    };
    // The interval is the time one pixel column covers, `span * 1000 / columns` ms, kept between
    // 250 and 2000. For example, 1800 / 1600 gives 1125, while 1800 / 800 = 2250 is capped at
    // 2000. Zero columns or a NaN span give 2000.
    const Case cases[] = {
        {30, 800, 250},     {60, 800, 250}, {300, 800, 375},   {1800, 800, 2000},
        {1800, 1600, 1125}, {300, 0, 2000}, {kNaN, 800, 2000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refreshIntervalMs(c.span, c.columns), c.ms) << c.span << "/" << c.columns;
}
