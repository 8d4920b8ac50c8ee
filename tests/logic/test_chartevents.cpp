// The charts' diagnosis: the link's events as markers, kept with the samples they happened
// among; a parameter named as the window names its setting; the live history split into one run
// per unit; the cylinder mask as lanes.
#include "logic/chartevents.h"
#include "logic/datalogcolumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace logic;

namespace {

// A column with no reading holds NaN; valuesWith fills every column with it, so only the columns a
// test sets carry data.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Model bytes as the tests use them: the lane expectations below give kIgnition6 and kAirFuel6 six
// cylinder lanes and kIgnition4 four.
constexpr std::uint8_t kIgnition6 = 6;
constexpr std::uint8_t kIgnition4 = 4;
constexpr std::uint8_t kAirFuel6 = 16;

// Builds one sample row: column 0 gets the speed, the last column gets the cylinder mask that
// decimateLane reads, and every other column stays NaN.
std::array<double, kChartColumns> valuesWith(double speed, double mask = kNaN)
{
    std::array<double, kChartColumns> values;
    values.fill(kNaN);
    values[0] = speed;
    values[kChartColumns - 1] = mask;
    return values;
}

// Fills ChartEvent's leading fields in order (time, kind, text) and leaves the model byte at its
// default; the lane test passes a fourth field to set it.
ChartEvent eventAt(double time, std::string text, ChartEventKind kind = ChartEventKind::Other)
{
    return {time, kind, std::move(text)};
}

// Collects the texts in index order, so one comparison checks both the order of the events and
// which ones the history dropped.
std::vector<std::string> eventTexts(const ChartHistory &h)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < h.eventCount(); ++i)
        out.push_back(h.event(i).text);
    return out;
}

} // namespace

// The last five cases each fall back to the raw "parameter N = V" form: no unit yet, an unknown
// model byte, a position that is not a setting, a value too wide or negative, and a position past
// the image.
TEST(ChartEvents, AParameterReadsAsTheWindowNamesItsSetting)
{
    struct Case
    {
        const char *name;
        std::optional<std::uint8_t> modelByte;
        int position;
        int value;
        const char *text;
    };
    // Worked values: Ad/RPM stores 613 in two bytes less 512, which reads 101. A/F Motor Init Set
    // reads 255 - 55 = 200. The same period of 1000 reads 5000.0 r/min on the six-cylinder unit
    // and 7500.0 on the four.
    const Case cases[] = {
        {"ignition Ad/RPM, two bytes less 512", kIgnition6, 3, 613, "Ad/RPM = 101"},
        {"ignition Ad/Load, one byte", kIgnition6, 11, 40, "Ad/Load = 40"},
        {"ignition Max RPM, a period", kIgnition6, 9, 1000, "Max RPM = 5000.0 (r/min)"},
        {"four cylinders count speed otherwise", kIgnition4, 9, 1000, "Max RPM = 7500.0 (r/min)"},
        {"the cylinder boxes as captioned", kIgnition4, 12, 0xFB,
         "Cylinders = A Cyl, B Cyl, C Cyl, GAS, A/F"},
        {"A/F motor init set, 255 less the byte", kAirFuel6, 1, 55, "A/F Motor Init Set = 200"},
        {"a step cell of the turbo table", kAirFuel6, 49, 55, "Turbo Control 1 Step = 200"},
        {"a speed cell of the turbo table", kAirFuel6, 41, 3000, "Turbo Control 5 RPM = 5000"},
        {"no unit known yet", std::nullopt, 3, 613, "parameter 3 = 613"},
        {"a model byte the tool does not know", std::uint8_t{99}, 3, 613, "parameter 3 = 613"},
        {"a position that is no setting", kIgnition6, 20, 7, "parameter 20 = 7"},
        {"a value wider than the parameter", kIgnition6, 11, 300, "parameter 11 = 300"},
        {"a negative value", kIgnition6, 11, -1, "parameter 11 = -1"},
        {"a position past the image", kIgnition6, 70, 1, "parameter 70 = 1"},
    };
    // The case name is streamed so that a failure names the row that broke.
    for (const Case &c : cases)
        EXPECT_EQ(describeParameter(c.modelByte, c.position, c.value), c.text) << c.name;
}

TEST(ChartEvents, TheEventColumnsWordsBecomeMarkers)
{
    // As a datalog holds them, in order: the model line names the parameters after it.
    struct Row
    {
        const char *text;
        ChartEventKind kind;
        const char *marker;
    };
    // The rows are read in order by one reader. The first "parameter 3 = 613" comes before any
    // Model line and stays raw; after "VR-606 (Ignition)" the same line reads "Ad/RPM = 101".
    // "write" and "switch" come out capitalised. A parameter line that does not parse stays Other
    // with its text unchanged.
    const Row rows[] = {
        {"connect port 1", ChartEventKind::Connect, "connect port 1"},
        {"parameter 3 = 613", ChartEventKind::Edit, "parameter 3 = 613"}, // no unit yet
        {"Model: VR-606 (Ignition)", ChartEventKind::Unit, "Model: VR-606 (Ignition)"},
        {"parameter 3 = 613", ChartEventKind::Edit, "Ad/RPM = 101"},
        {"write", ChartEventKind::Write, "Write"},
        {"link lost: reply time-out", ChartEventKind::LinkLost, "link lost: reply time-out"},
        {"connect failed: no such device", ChartEventKind::Other, "connect failed: no such device"},
        {"Model: VR-606 (A/F)", ChartEventKind::Unit, "Model: VR-606 (A/F)"},
        {"parameter 1 = 55", ChartEventKind::Edit, "A/F Motor Init Set = 200"},
        {"switch", ChartEventKind::Switch, "Switch"},
        {"parameter x = 1", ChartEventKind::Other, "parameter x = 1"},
        {"parameter 3 = ", ChartEventKind::Other, "parameter 3 = "},
        {"frame AA 01", ChartEventKind::Other, "frame AA 01"},
    };
    // One reader serves every row, because its state, the unit named by the last Model line, must
    // carry on to the lines after it.
    ChartEventReader reader;
    double t = 0;
    for (const Row &r : rows) {
        const ChartEvent e = reader.read(t, r.text);
        EXPECT_EQ(e.time, t) << r.text;
        EXPECT_EQ(e.kind, r.kind) << r.text;
        EXPECT_EQ(e.text, r.marker) << r.text;
        // The time rises by one each row, so a wrong copy of the time cannot pass unseen.
        t += 1;
    }
    // The Model line also sets the event's modelByte; here "VR-404" gives the four-cylinder byte.
    EXPECT_EQ(reader.read(0, "Model: VR-404 (Ignition)").modelByte, kIgnition4);
    // The words the datalog writes are the words read.
    EXPECT_EQ(reader.read(0, datalogevent::linkLost(LossCause::DeviceLost)).kind,
              ChartEventKind::LinkLost);
    EXPECT_EQ(reader.read(0, datalogevent::connect(3)).kind, ChartEventKind::Connect);
}

TEST(ChartEvents, EventsStayInOrderAndLeaveWithTheSamplesAroundThem)
{
    // A ring of three samples. An event must not be earlier than the newest event or sample, and
    // must not be NaN. A sample must not be earlier than the newest event. Equal times are
    // accepted.
    ChartHistory h(3);
    EXPECT_TRUE(h.addEvent(eventAt(0, "connect")));
    EXPECT_TRUE(h.append(1, valuesWith(1000)));
    EXPECT_TRUE(h.addEvent(eventAt(1, "same time as the sample")));
    EXPECT_FALSE(h.addEvent(eventAt(0.5, "back in time")));
    EXPECT_FALSE(h.addEvent(eventAt(kNaN, "no time")));
    EXPECT_TRUE(h.addEvent(eventAt(2.5, "edit")));
    EXPECT_FALSE(h.append(2, valuesWith(1000))) << "a sample before the newest event";
    EXPECT_EQ(eventTexts(h),
              (std::vector<std::string>{"connect", "same time as the sample", "edit"}));
    // eventLowerBound gives the first event whose time is at least the argument. The events sit at
    // 0, 1 and 2.5, so 1 gives 1, 2 gives 2, and 9 gives the count, 3.
    EXPECT_EQ(h.eventLowerBound(1), 1u);
    EXPECT_EQ(h.eventLowerBound(2), 2u);
    EXPECT_EQ(h.eventLowerBound(9), 3u);

    // The ring full, the oldest sample goes and the events before the oldest kept go with it.
    ASSERT_TRUE(h.append(3, valuesWith(1000)));
    ASSERT_TRUE(h.addEvent(eventAt(3.5, "write")));
    // After this append the ring holds samples 1, 3 and 4, and there are four events. The oldest
    // event, "connect" at 0, goes so there are no more events than samples.
    ASSERT_TRUE(h.append(4, valuesWith(1000)));
    EXPECT_EQ(eventTexts(h), (std::vector<std::string>{"same time as the sample", "edit", "write"}))
        << "no more events than samples";
    // Sample 1 leaves the ring, so the events at 1 and 2.5, which are now before the oldest sample
    // at 3, leave with it.
    ASSERT_TRUE(h.append(5, valuesWith(1000))); // samples 3, 4, 5
    EXPECT_EQ(eventTexts(h), (std::vector<std::string>{"write"}));

    // A flood of events keeps the newest, as many as the samples.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(h.addEvent(eventAt(6 + i, std::to_string(i))));
    // Ten events at times 6 to 15 against three samples: only the newest three, "7", "8" and "9",
    // remain.
    EXPECT_EQ(eventTexts(h), (std::vector<std::string>{"7", "8", "9"}));
    EXPECT_EQ(h.size(), 3u) << "the samples stay";

    h.clear();
    EXPECT_EQ(h.eventCount(), 0u);
    // Clearing also forgets the newest time, so time 0 is accepted again.
    EXPECT_TRUE(h.addEvent(eventAt(0, "after a clear, any time")));
}

TEST(ChartEvents, AColumnHasValuesOnceASampleBroughtOne)
{
    // hasValues turns true for a column once any appended sample had a non-NaN value there. An
    // all-NaN sample changes nothing, and a column index past the last returns false instead of
    // failing.
    ChartHistory h(2);
    for (std::size_t c = 0; c < kChartColumns; ++c)
        EXPECT_FALSE(h.hasValues(c));
    h.append(0, valuesWith(kNaN, kNaN));
    EXPECT_FALSE(h.hasValues(0));
    h.append(1, valuesWith(1000));
    EXPECT_TRUE(h.hasValues(0));
    EXPECT_FALSE(h.hasValues(1));
    EXPECT_FALSE(h.hasValues(kChartColumns - 1));
    EXPECT_FALSE(h.hasValues(kChartColumns)) << "no such column";
    // Compacted, a history keeps its samples, events and columns, and no more room.
    h.addEvent(eventAt(1, "e"));
    // The compacted copy's capacity equals its sample count, here 2, and it keeps the events and
    // the hasValues flags.
    const ChartHistory c = h.compacted();
    EXPECT_EQ(c.capacity(), 2u);
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(c.time(1), 1.0);
    EXPECT_EQ(c.value(0, 1), 1000.0);
    EXPECT_EQ(eventTexts(c), (std::vector<std::string>{"e"}));
    EXPECT_TRUE(c.hasValues(0));
}

TEST(ChartRuns, ANewUnitStartsARunOfItsOwnAndItsEventsGoWithIt)
{
    // The two units differ only in their second field, and that alone makes them different units.
    const ChartUnit first{kIgnition6, 4725};
    const ChartUnit sameModelOtherLot{kIgnition6, 4726};
    ChartRuns runs(100);
    runs.linkUp(eventAt(0, "connect port 1", ChartEventKind::Connect));
    runs.addEvent(eventAt(0.1, "Model: VR-606 (Ignition)", ChartEventKind::Unit));
    ASSERT_TRUE(runs.append(0.1, first, valuesWith(1000)));
    runs.addEvent(eventAt(0.5, "Ad/RPM = 101", ChartEventKind::Edit));
    runs.append(1, first, valuesWith(1000));
    // The same unit back after a loss: the same run, broken where the link was lost.
    runs.linkLost(eventAt(2, "link lost: reply time-out", ChartEventKind::LinkLost));
    runs.linkUp(eventAt(3, "connect port 1", ChartEventKind::Connect));
    runs.append(3.1, first, valuesWith(1100));
    // Three samples were appended, but the size is 4. The extra row, index 2, is the NaN break
    // inserted where the link was lost.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.current().history.size(), 4u);
    EXPECT_TRUE(std::isnan(runs.current().history.value(0, 2)));

    // Another unit: its connect, which came before anyone knew, opens its own run.
    runs.linkLost(eventAt(4, "link lost: device lost", ChartEventKind::LinkLost));
    runs.linkUp(eventAt(5, "connect port 2", ChartEventKind::Connect));
    runs.addEvent(eventAt(5.1, "Model: VR-606 (Ignition)", ChartEventKind::Unit));
    runs.append(5.1, sameModelOtherLot, valuesWith(2000));
    ASSERT_EQ(runs.size(), 2u);
    const ChartRuns::Run &before = runs.run(0);
    const ChartRuns::Run &now = runs.run(1);
    EXPECT_EQ(before.id, 1);
    EXPECT_EQ(now.id, 2);
    EXPECT_EQ(before.unit, first);
    EXPECT_EQ(now.unit, sameModelOtherLot);
    EXPECT_EQ(eventTexts(before.history),
              (std::vector<std::string>{"connect port 1", "Model: VR-606 (Ignition)",
                                        "Ad/RPM = 101", "link lost: reply time-out",
                                        "connect port 1", "link lost: device lost"}));
    EXPECT_EQ(eventTexts(now.history),
              (std::vector<std::string>{"connect port 2", "Model: VR-606 (Ignition)"}));
    EXPECT_EQ(now.history.size(), 1u) << "no gap joins it to the run before";
    // Five rows: the four from before plus a second break for the second loss. The ended run is
    // compacted to exactly that size.
    EXPECT_EQ(before.history.size(), 5u);
    EXPECT_EQ(before.history.capacity(), 5u) << "an ended run keeps no room to grow";
    // indexOf maps a run id to its position, and returns an empty optional for an id no run has.
    EXPECT_EQ(runs.indexOf(2), 1u);
    EXPECT_FALSE(runs.indexOf(7));

    // A connect that never reached a unit leaves its events in the run it happened in.
    runs.linkUp(eventAt(6, "connect port 3", ChartEventKind::Connect));
    runs.linkLost(eventAt(7, "link lost: reply time-out", ChartEventKind::LinkLost));
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs.current().history.eventCount(), 4u);
}

// ChartRuns(10, maxRuns) caps the ended runs' samples together at 10. Case two: when unit 4
// starts, the ended runs hold 6 + 5 + 4 = 15, so run 1 goes, leaving 9. Case three: 9 + 10 = 19,
// so run 1 goes; run 2 alone fills the 10 and stays.
TEST(ChartRuns, EndedRunsShareOneHistorysRoomAndTheirNumberIsBounded)
{
    struct Case
    {
        const char *name;
        std::size_t maxRuns;
        std::vector<int> samplesPerUnit; // one unit after the other
        std::vector<int> keptIds;
    };
    const Case cases[] = {
        {"all fit", 8, {3, 3, 3}, {1, 2, 3}},
        {"the oldest ended run goes when the room is full", 8, {6, 5, 4, 1}, {2, 3, 4}},
        {"the newest ended run stays though it fills the room", 8, {9, 10, 2}, {2, 3}},
        {"no more than maxRuns", 3, {1, 1, 1, 1, 1}, {3, 4, 5}},
    };
    for (const Case &c : cases) {
        ChartRuns runs(10, c.maxRuns);
        double t = 0;
        for (std::size_t u = 0; u < c.samplesPerUnit.size(); ++u)
            for (int i = 0; i < c.samplesPerUnit[u]; ++i)
                runs.append(t++, ChartUnit{kIgnition6, static_cast<int>(u)}, valuesWith(1000));
        std::vector<int> ids;
        for (std::size_t i = 0; i < runs.size(); ++i)
            ids.push_back(runs.run(i).id);
        EXPECT_EQ(ids, c.keptIds) << c.name;
    }
}

TEST(ChartLanes, EachCylinderReadsItsBitOfTheMask)
{
    // The boxes' captions decide: bit 5 is A on a six-cylinder unit, bit 3 on a four.
    using Bits = std::array<std::optional<int>, kCylinderLanes>;
    // cylinderLaneBits maps each lane to a bit of the mask. The four-cylinder layout has no bit
    // for lanes 4 and 5. An unknown model and the A/F unit use the six-cylinder layout.
    EXPECT_EQ(cylinderLaneBits(kIgnition6), (Bits{5, 0, 1, 2, 3, 4}));
    EXPECT_EQ(cylinderLaneBits(kIgnition4), (Bits{3, 0, 1, 2, std::nullopt, std::nullopt}));
    EXPECT_EQ(cylinderLaneBits(std::nullopt), cylinderLaneBits(kIgnition6));
    EXPECT_EQ(cylinderLaneBits(kAirFuel6), cylinderLaneBits(kIgnition6));

    // A six-cylinder unit, then a four-cylinder one met in the same history.
    ChartHistory h(10);
    h.append(0, valuesWith(1000, 0xFF));
    h.append(1, valuesWith(1000, 0xFE)); // B off
    h.append(2, valuesWith(1000, kNaN));
    h.addEvent({3, ChartEventKind::Unit, "Model: VR-404 (Ignition)", kIgnition4});
    h.append(3, valuesWith(1000, 0xF7)); // the four-cylinder unit's A off
    struct Case
    {
        std::size_t lane;
        std::vector<double> levels; // NaN: a break
    };
    const double on = 1, off = 0;
    const Case cases[] = {
        {0, {on, on, kNaN, off}}, // A
        {1, {on, off, kNaN, on}}, // B
        {4, {on, on}},            // E: the four-cylinder unit has none
    };
    for (const Case &c : cases) {
        // kIgnition6 is the layout in force until the Unit event at time 3 names the four-cylinder
        // model. For lane E that leaves only the first two samples as points.
        const auto points = decimateLane(h, c.lane, kIgnition6, {0, 4}, 100);
        ASSERT_EQ(points.size(), c.levels.size()) << c.lane;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (std::isnan(c.levels[i])) {
                EXPECT_TRUE(std::isnan(points[i].value)) << c.lane << " " << i;
                continue;
            }
            // Points carry laneLevel values, not raw 0 or 1, so each lane plots in its own band.
            EXPECT_EQ(points[i].value, laneLevel(c.lane, c.levels[i] == on)) << c.lane << " " << i;
        }
    }
    // A at the top, each lane in its own band.
    EXPECT_GT(laneLevel(0, false), laneLevel(1, true));
    EXPECT_GT(laneLevel(0, true), laneLevel(0, false));
    EXPECT_GT(laneLevel(5, false), 0.0);
    EXPECT_LT(laneLevel(0, true), static_cast<double>(kCylinderLanes));
    // A lane index past the last gives no points.
    EXPECT_TRUE(decimateLane(h, kCylinderLanes, kIgnition6, {0, 4}, 100).empty());
}
