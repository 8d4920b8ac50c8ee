// What a datalog holds: the live values with their units, how each is written, and the words
// of the event column.
#include "logic/datalogcolumns.h"
#include "support/logicframes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

using namespace logic;

namespace {

// Returns a `LinkState` carrying only a model code and mode text, the two fields these tests vary;
// all else keeps its default.
LinkState identified(std::int16_t modelCode, std::string modeText = {})
{
    LinkState s;
    s.modelCode = modelCode;
    s.modeText = std::move(modeText);
    return s;
}

// Every column's value for a frame, by header cell; a missing entry has no value.
std::map<std::string, double> columnValues(const LiveValues &live)
{
    std::map<std::string, double> values;
    // The map is keyed by header cell, so it relies on the cells being unique, which
    // `HeaderCellsNameValueAndUnit` checks.
    for (const DatalogColumn &c : kDatalogColumns)
        if (const auto v = c.value(live))
            values[headerCell(c)] = *v;
    return values;
}

} // namespace

TEST(DatalogColumns, ValuesAreWrittenWithTheDecimalsOfTheirKind)
{
    struct Case
    {
        UnitKind kind;
        double value;
        const char *text;
    };
    // The decimals depend on the kind: three for seconds and voltage, two for pressure, one for
    // speed and temperature, none for steps and mask. So 13106/13107 rounds up to 1.000, while
    // 1/13107 rounds down to 0.000.
    const Case cases[] = {
        {UnitKind::Seconds, 0.0, "0.000"},
        {UnitKind::Seconds, 3725.0405, "3725.041"}, // decimal halves away from zero
        {UnitKind::Speed, 1831.0546875, "1831.1"},
        {UnitKind::Speed, 0.0, "0.0"},
        {UnitKind::Speed, 30000000.0 / 2 / 256, "58593.8"}, // no grouping
        {UnitKind::Voltage, 1.0, "1.000"},
        {UnitKind::Voltage, 13106.0 / 13107, "1.000"},
        {UnitKind::Voltage, 1.0 / 13107, "0.000"},
        {UnitKind::Voltage, 0.0005, "0.001"},
        {UnitKind::Pressure, 24.7311827957, "24.73"},
        {UnitKind::Temperature, -12.25, "-12.3"},
        {UnitKind::Temperature, static_cast<float>(22.4f), "22.4"}, // a single's digits
        {UnitKind::Temperature, -0.04, "0.0"},                      // no "-0.0"
        {UnitKind::Steps, 120.0, "120"},
        {UnitKind::Mask, 255.0, "255"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatValue(c.kind, c.value), c.text) << c.value;
}

TEST(DatalogColumns, HeaderCellsNameValueAndUnit)
{
    std::vector<std::string> cells;
    for (const DatalogColumn &c : kDatalogColumns)
        cells.push_back(headerCell(c));
    EXPECT_EQ(cells, (std::vector<std::string>{"speed (r/min)", "TPS (V)", "O2 (V)", "MAP (kPa)",
                                               "coolant (°C)", "air (°C)", "idle stepper (steps)",
                                               "A/F stepper (steps)", "cylinder mask"}));
    // The reader finds the columns by these cells: no two alike, none like the fixed ones.
    std::set<std::string> unique(cells.begin(), cells.end());
    unique.insert(
        {std::string(kTimeHeader), std::string(kElapsedHeader), std::string(kEventHeader)});
    // Three more than the nine cells after adding the fixed time, elapsed and event headers proves
    // there are no duplicates and no clash.
    EXPECT_EQ(unique.size(), cells.size() + 3);
}

TEST(DatalogColumns, EachUnitHasTheValuesItsWindowShows)
{
    const auto ignition = FrameBuilder(4)
                              .word(15, 14, 4096)
                              .word(5, 4, 13107)
                              .word(9, 8, 13107)
                              .word(13, 12, 2 * 13107)
                              .word(11, 10, 12000)
                              .word(7, 6, 30000)
                              .byte(19, 0x73);
    // Model 4 yields seven columns and lacks both stepper columns. Coolant and air are compared
    // with the decoded fields rather than with fixed numbers.
    const LiveValues ign = decodeLive(ignition.frame(), identified(4));
    const auto values = columnValues(ign);
    EXPECT_EQ(values.size(), 7u);
    EXPECT_EQ(values.at("speed (r/min)"), 1831.0546875);
    EXPECT_EQ(values.at("O2 (V)"), 1.0);
    EXPECT_EQ(values.at("MAP (kPa)"), 24.7311827957);
    EXPECT_EQ(values.at("TPS (V)"), 2.0);
    EXPECT_EQ(values.at("coolant (°C)"), ign.coolantTemperature);
    EXPECT_EQ(values.at("air (°C)"), ign.airTemperature);
    EXPECT_EQ(values.at("cylinder mask"), 0x73);
    EXPECT_FALSE(values.contains("idle stepper (steps)"));
    EXPECT_FALSE(values.contains("A/F stepper (steps)"));

    // The stepper bytes are written as 255 minus the wanted step count, and model 2 with mode text
    // yields eight columns, one of them speed at 0.
    const auto airFuel = FrameBuilder(16).byte(2, 255 - 120).byte(3, 255 - 60).byte(19, 251);
    const auto af = columnValues(decodeLive(airFuel.frame(), identified(2, "Idle ")));
    EXPECT_EQ(af.size(), 8u);
    EXPECT_EQ(af.at("idle stepper (steps)"), 120);
    EXPECT_EQ(af.at("A/F stepper (steps)"), 60);
    EXPECT_EQ(af.at("speed (r/min)"), 0.0);
    EXPECT_FALSE(af.contains("cylinder mask")) << "b19 is the mode byte of an A/F unit";
}

// The event column's words for a link loss are part of the file: logs already written and the
// tools that read them know them, whatever the window calls the same loss.
TEST(DatalogColumns, LinkLossWordsAreTheFiles)
{
    using logic::LossCause;
    const std::pair<LossCause, const char *> cases[] = {
        {LossCause::ReplyTimeout, "link lost: reply time-out"},
        {LossCause::ReopenFailed, "link lost: reopen failed"},
        {LossCause::Framing, "link lost: framing error"},
        {LossCause::InputOverflow, "link lost: input overflow"},
        {LossCause::DeviceLost, "link lost: device lost"},
        {LossCause::Disconnected, "link lost: disconnected"},
    };
    // Every cause maps to fixed words, compared as exact strings.
    for (const auto &[cause, words] : cases)
        EXPECT_EQ(datalogevent::linkLost(cause), words);
}

TEST(DatalogColumns, EventWords)
{
    // Most events prefix fixed words to their argument; `identified` and `lot` return their text
    // unchanged.
    EXPECT_EQ(datalogevent::connect(3), "connect port 3");
    EXPECT_EQ(datalogevent::connectFailed("no such device"), "connect failed: no such device");
    EXPECT_EQ(datalogevent::linkLost("reply time-out"), "link lost: reply time-out");
    EXPECT_EQ(datalogevent::identified("Model: VR-404 (A/F)"), "Model: VR-404 (A/F)");
    EXPECT_EQ(datalogevent::kWrite, "write");
    EXPECT_EQ(datalogevent::kSwitch, "switch");
    EXPECT_EQ(datalogevent::program("Orvane 1.2.3"), "program: Orvane 1.2.3");
    EXPECT_EQ(datalogevent::port(2, true), "port 2 (connected)");
    EXPECT_EQ(datalogevent::port(1, false), "port 1 (not connected)");
    EXPECT_EQ(datalogevent::lot("LOT: 2024-03-21"), "LOT: 2024-03-21");
    EXPECT_EQ(datalogevent::settingSent("Ad/RPM", "101"), "Ad/RPM = 101");
    EXPECT_EQ(datalogevent::settingSent("Max RPM", "6500.0 (r/min)"), "Max RPM = 6500.0 (r/min)");

    struct Case
    {
        protocol::HostFrame frame;
        const char *event;
    };
    // When the second byte is 1 or 2, `parameterSent` names the parameter from the third byte. It
    // reads a one-byte value, or a two-byte value high byte first (0x02, 0x64 gives 612); the byte
    // after a one-byte value is ignored. Any other frame is written as its bytes in hex.
    const Case cases[] = {
        {hostFrame({0xAA, 0x02, 0x03, 0x02, 0x64, 0x15}), "parameter 3 = 612"}, // two bytes
        {hostFrame({0xAA, 0x01, 0x05, 0x9B, 0x00, 0x4B}), "parameter 5 = 155"}, // one byte
        {hostFrame({0xAA, 0x01, 0x0C, 0xFC, 0x07, 0xC0}), "parameter 12 = 252"},
        {hostFrame({0xAA, 0x02, 0x39, 0xFF, 0xFF, 0xE1}), "parameter 57 = 65535"},
        {hostFrame({0xAA, 0x55, 0x48, 0x07, 0x1A, 0x68}), "frame AA 55 48 07 1A 68"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(datalogevent::parameterSent(c.frame), c.event);
}
