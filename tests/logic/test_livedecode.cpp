/*
 * Checks decodeLive, which turns a 32-byte frame and an identified LinkState into gauge values,
 * captions and control states. It also checks the helpers lotCaption, engineSpeed and ecuFrame,
 * and the tachometer scale logic in tachometerUpdate and GaugeScale. Frames come from FrameBuilder
 * with chosen bytes and 16-bit words. The model code in the LinkState chooses the engine-speed
 * divisor, not the frame's model byte.
 */
#include "logic/livedecode.h"
#include "logic/tachometer.h"
#include "protocol/temperature.h"
#include "support/logicframes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace logic;

namespace {

// Builds a LinkState as identification would leave it, setting only modelCode and modeText.
LinkState identified(std::int16_t modelCode, std::string modeText = {})
{
    LinkState s;
    s.modelCode = modelCode;
    s.modeText = std::move(modeText);
    return s;
}

} // namespace

TEST(LiveDecode, EngineSpeedFromThePeriod)
{
    struct Case
    {
        std::int16_t model;
        int b15, b14;
        double speed;
    };
    // Speed is 30000000 / model code / period, with the period taken from byte 15 as the high byte
    // and byte 14 as the low byte. A zero high byte gives 0 whatever the low byte holds.
    const Case cases[] = {
        {4, 0x10, 0x00, 1831.0546875}, // 30000000 / 4 / 4096
        {4, 0x00, 0xFF, 0.0},          // only the high byte is tested
        {4, 0x00, 0x00, 0.0},
        {2, 0x0F, 0xA0, 3750.0}, // 30000000 / 2 / 4000
        {6, 0x01, 0x00, 30000000.0 / 6 / 256},
    };
    for (const auto &c : cases) {
        const auto f = FrameBuilder(4).byte(15, c.b15).byte(14, c.b14);
        const auto v = decodeLive(f.frame(), identified(c.model, "Idle "));
        EXPECT_DOUBLE_EQ(v.engineSpeed, c.speed) << c.model << ' ' << c.b15 << ' ' << c.b14;
    }
}

TEST(LiveDecode, SensorValues)
{
    // o2 reads 13107 as 1.0 and throttle reads 65535 as 5.0, so both scale the full 16-bit range
    // to 5. The two temperatures go through TemperatureFromRaw.
    const auto f = FrameBuilder(6)
                       .word(5, 4, 13107)
                       .word(7, 6, 30000)
                       .word(9, 8, 13107)
                       .word(11, 10, 12000)
                       .word(13, 12, 65535);
    const auto v = decodeLive(f.frame(), identified(6));
    EXPECT_EQ(v.o2, 1.0);
    EXPECT_EQ(static_cast<float>(v.o2), 1.0f);
    EXPECT_EQ(v.manifoldPressure, 24.7311827957);
    // The gauge keeps the nearest single.
    EXPECT_EQ(static_cast<float>(v.manifoldPressure), 24.7311827957f);
    EXPECT_EQ(v.throttle, 5.0);
    EXPECT_EQ(v.airTemperature, protocol::TemperatureFromRaw(30000.0f));
    EXPECT_EQ(v.coolantTemperature, protocol::TemperatureFromRaw(12000.0f));
}

TEST(LiveDecode, LotLine)
{
    struct Case
    {
        int word;
        const char *caption;
    };
    // Bits 9 and up hold the year after 2000, bits 5 to 8 the month, and bits 0 to 4 the day. 4725
    // = 9*512 + 3*32 + 21 gives 2009-03-21, and 65535 gives 127, 15 and 31.
    const Case cases[] = {
        {0, "LOT: 2000-00-00"},
        {4725, "LOT: 2009-03-21"},
        {99 * 512 + 12 * 32 + 31, "LOT: 2099-12-31"},
        {65535, "LOT: 2127-15-31"}, // what the ECU may report, shown as it stands
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lotCaption(c.word), c.caption);
        const auto f = FrameBuilder(16).word(17, 16, c.word);
        EXPECT_EQ(decodeLive(f.frame(), identified(2, "Idle ")).lotCaption, c.caption);
    }
    // Words outside 0 to 65535 throw.
    EXPECT_THROW(lotCaption(-1), std::invalid_argument);
    EXPECT_THROW(lotCaption(65536), std::invalid_argument);
}

TEST(LiveDecode, StepperBarsOnAirFuelControllers)
{
    // Each stepper position is 255 minus its byte, so 135 gives 120 and 0 gives 255; the fraction
    // is the position over 255. The first bar's caption starts with modeText, so "Turbo " names it
    // after the mode.
    const auto f = FrameBuilder(16).byte(2, 135).byte(3, 0);
    const auto v = decodeLive(f.frame(), identified(2, "Idle "));
    ASSERT_TRUE(v.idleStepper && v.afStepper);
    EXPECT_EQ(v.idleStepper->caption, "Idle Step Motor: 120 /255");
    EXPECT_EQ(v.idleStepper->position, 120);
    EXPECT_DOUBLE_EQ(v.idleStepper->fraction, 120.0 / 255.0);
    EXPECT_EQ(v.afStepper->caption, "A/F Step Motor: 255 /255");
    EXPECT_DOUBLE_EQ(v.afStepper->fraction, 1.0);
    EXPECT_FALSE(v.cylinderBoxes);
    EXPECT_FALSE(v.cylinderMask) << "b19 is the mode byte here";

    const auto turbo = decodeLive(FrameBuilder(16).byte(2, 255).frame(), identified(2, "Turbo "));
    EXPECT_EQ(turbo.idleStepper->caption, "Turbo Step Motor: 0 /255");
    EXPECT_EQ(turbo.idleStepper->fraction, 0.0);
}

TEST(LiveDecode, CylinderBoxesOnIgnitionControllers)
{
    // Bit i of byte 19 checks box i, so 0b10100101 checks boxes 0, 2, 5 and 7. Checked and
    // unchecked boxes swap between the two colour pairs.
    const auto f = FrameBuilder(6).byte(19, 0b1010'0101);
    LinkState s = identified(6);
    const auto v = decodeLive(f.frame(), s);
    EXPECT_FALSE(v.idleStepper);
    ASSERT_TRUE(v.cylinderBoxes);
    const bool expected[8] = {true, false, true, false, false, true, false, true};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto &box = (*v.cylinderBoxes)[i];
        EXPECT_EQ(box.checked, expected[i]) << i;
        EXPECT_EQ(box.backColor, expected[i] ? 0xFFFFFFu : 0x0000FFu) << i;
        EXPECT_EQ(box.foreColor, expected[i] ? 0x000000u : 0xFFFFFFu) << i;
    }

    EXPECT_EQ(v.cylinderMask, 0b1010'0101);

    // A box that holds the focus keeps all eight as the user has them; the mask the unit
    // reports is still the unit's.
    s.editFocus[kCylinderBoxSlot] = true;
    EXPECT_FALSE(decodeLive(f.frame(), s).cylinderBoxes);
    EXPECT_EQ(decodeLive(f.frame(), s).cylinderMask, 0b1010'0101);
}

TEST(LiveDecode, NeedsAnIdentifiedModel)
{
    const auto f = FrameBuilder(6).byte(15, 1);
    // A default LinkState has model code 0, which decodeLive refuses. engineSpeed called with
    // model 0 returns 0 here instead of throwing.
    EXPECT_THROW(decodeLive(f.frame(), LinkState{}), std::invalid_argument);
    EXPECT_EQ(engineSpeed(FrameBuilder(6).frame(), 0), 0.0);
}

TEST(LiveDecode, FrameOfABlock)
{
    const std::vector<std::uint8_t> longBlock(40, 0x55);
    // A 40-byte block yields a 32-byte frame, and a block shorter than 32 bytes throws.
    EXPECT_EQ(ecuFrame(longBlock).size(), 32u);
    const std::vector<std::uint8_t> shortBlock(31, 0x55);
    EXPECT_THROW(ecuFrame(shortBlock), std::invalid_argument);
}

TEST(Tachometer, RangeAndRedZone)
{
    struct Case
    {
        const char *what;
        int model, m, r;
        GaugeScale current;
        std::optional<float> tmax, tsep, max, thi;
        bool reassign;
    };
    const GaugeScale start{};
    // T is 30000000 / model / m rounded up to the hundreds, and TMax is T / 100; model 2 with m
    // 2001 gives 7496.25, so T is 7500 and TMax 75. R uses the same formula with r, and h is TMax
    // * R / T rounded up and capped at TMax. Values equal to the current scale come back empty,
    // and reassignMax is set only when a red zone is assigned.
    const Case cases[] = {
        {"T 7500", 2, 2000, 0, start, 75.0f, 2.0f, 7500.0f, {}, false},
        {"m 2001 rounds up to 7500", 2, 2001, 0, start, 75.0f, 2.0f, 7500.0f, {}, false},
        {"m 4000 gives 3800", 2, 4000, 0, start, 38.0f, 1.0f, 3800.0f, {}, false},
        {"6 cylinders m 4000 gives 1300", 6, 4000, 0, start, 13.0f, 0.6f, 1300.0f, {}, false},
        {"whole speed off the hundreds", 2, 2400, 0, start, 63.0f, 2.0f, 6300.0f, {}, false},
        {"speed on the hundreds", 2, 2500, 0, start, 60.0f, 2.0f, 6000.0f, {}, false},
        {"TMax just above 24", 2, 6000, 0, start, 25.0f, 1.0f, 2500.0f, {}, false},
        {"TMax 24", 2, 6250, 0, start, 24.0f, 0.6f, 2400.0f, {}, false},
        {"R 6000 below T 7500", 2, 2000, 2500, start, 75.0f, 2.0f, 7500.0f, 60.0f, true},
        {"R above T", 2, 2000, 1000, start, 75.0f, 2.0f, 7500.0f, 75.0f, true},
        {"same scale, new red zone", 2, 2000, 2500, {0, 7500, 75, 30}, {}, {}, {}, 60.0f, true},
        {"nothing changed", 2, 2000, 2500, {0, 7500, 75, 60}, {}, {}, {}, {}, false},
        {"m 0 leaves the scale", 2, 0, 0, start, {}, {}, {}, {}, false},
        {"m 0 with r: no scale top, no red zone", 2, 0, 2500, start, {}, {}, {}, {}, false},
        {"r 0 leaves the red zone", 6, 4000, 0, {0, 1300, 13, 10}, {}, {}, {}, {}, false},
        // T 15000 asks for 150 divisions; the gauge keeps 100, which TSep and h then use.
        {"TMax clamped by the gauge", 2, 1000, 2500, start, 150.0f, 2.0f, 15000.0f, 40.0f, true},
    };
    for (const auto &c : cases) {
        // current is the scale the gauge already holds.
        const auto u = tachometerUpdate(c.model, c.m, c.r, c.current);
        EXPECT_EQ(u.TMax, c.tmax) << c.what;
        EXPECT_EQ(u.TSep, c.tsep) << c.what;
        EXPECT_EQ(u.Max, c.max) << c.what;
        EXPECT_EQ(u.THi, c.thi) << c.what;
        EXPECT_EQ(u.reassignMax, c.reassign) << c.what;
    }
}

// The receiver's copy of the scale must hold what the gauge holds after the same assignments,
// or the next frame's comparison would run against a value the gauge never kept.
TEST(Tachometer, ScaleClampsAsTheGaugeDoes)
{
    // The fields are Min, Max, TMax and THi, as the clamps show. TMax stays within 0 to 100, THi
    // within 0 and the current TMax, and Max never drops below Min.
    GaugeScale s{10.0f, 3500.0f, 35.0f, 30.0f};
    s.assignTMax(150.0f);
    EXPECT_EQ(s.TMax, 100.0f);
    s.assignTMax(-1.0f);
    EXPECT_EQ(s.TMax, 0.0f);
    s.assignTMax(40.0f);
    s.assignTHi(60.0f);
    EXPECT_EQ(s.THi, 40.0f);
    s.assignTHi(-3.0f);
    EXPECT_EQ(s.THi, 0.0f);
    s.assignMax(5.0f);
    EXPECT_EQ(s.Max, 10.0f); // not below Min
    s.assignMax(7500.0f);
    EXPECT_EQ(s.Max, 7500.0f);
}

TEST(Tachometer, Steps)
{
    EXPECT_EQ(tachometerTop(2, 2001), 7500.0);
    EXPECT_EQ(tachometerTop(6, 0), std::nullopt);
    // TSep steps with TMax: 49 gives 1 and 49.5 gives 2, while 24 gives 0.6 and 25 gives 1 in the
    // range cases.
    EXPECT_EQ(tachometerSeparation(49.0f), 1.0f);
    EXPECT_EQ(tachometerSeparation(49.5f), 2.0f);
    EXPECT_EQ(tachometerSeparation(24.0f), 0.6f);
    // h is the smallest whole number at or above TMax * R / T.
    EXPECT_EQ(redZoneStart(2, 2600, 7500, 75.0f), 58.0); // 75 * 5769.2 / 7500 = 57.69
    // A zero scale top gives no red zone, and a zero model code throws.
    EXPECT_EQ(redZoneStart(2, 2500, 0, 75.0f), std::nullopt);
    EXPECT_THROW(tachometerUpdate(0, 2000, 0, {}), std::invalid_argument);
}
