/*
 * Checks the simulated ECU model by driving an Ecu object directly with parsed host frames and
 * inspecting what it holds and sends: its stored 64-byte parameter image, its live and table
 * frames, and its flash copy. Each case builds a fresh Ecu from a UnitConfig, sends raw frames
 * through send(), and compares the returned Reaction and later frames with values decoded by the
 * protocol helpers. Parameter frames change only the stored image. The flash copy changes only on
 * the write command. The flash text round trip through flashText and parseFlashText is checked
 * both for success and for errors that name the line.
 */
#include "hostframes.h"
#include "model/ecu.h"
#include "model/flashfile.h"
#include "protocol/frames.h"
#include "protocol/models.h"
#include "protocol/temperature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <variant>

using namespace ecusim;

namespace {

// Builds a UnitConfig from the three fields the tests vary, and any other fields keep their
// defaults. With the defaults this gives an idle-mode unit that does not offer the other
// configuration.
UnitConfig config(Unit unit, AfMode mode = AfMode::Idle, bool offer = false)
{
    UnitConfig c;
    c.unit = unit;
    c.mode = mode;
    c.offerOther = offer;
    return c;
}

// Dereferences the parse result directly, so callers pass only frames that parseHostFrame accepts.
// A frame with a bad checksum still parses here, and handle reports it as a Reaction kind, as the
// connect test shows.
Reaction send(Ecu &ecu, const protocol::HostFrame &frame)
{
    return ecu.handle(*protocol::parseHostFrame(frame));
}

// Combines two frame bytes into one value, high byte first in the argument order. The speed test
// shows bytes 0x10 at 15 and 0x00 at 14 reading as 0x1000.
int word(const EcuFrame &f, int high, int low)
{
    return protocol::word(f, high, low);
}

// Running-engine values shared by the frame tests. LiveFrameLayout derives the expected A/F bytes
// 2 and 3 from idleStep and afStep here: 255 - 100 = 155 and 255 - 90 = 165.
LiveValues someValues()
{
    LiveValues v;
    v.rpm = 2000;
    v.o2Volts = 0.5;
    v.airCelsius = 30;
    v.mapKpa = 60;
    v.coolantCelsius = 70;
    v.tpsVolts = 2;
    v.idleStep = 100;
    v.afStep = 90;
    return v;
}

} // namespace

// Sends one parameter frame per case to a fresh unit. It checks that exactly the listed image
// positions changed, each to the frame byte it came from, and that every other position kept its
// value.
TEST(EcuParameters, AFrameChangesExactlyItsPositions)
{
    struct Case
    {
        const char *name;
        UnitConfig unit;
        protocol::HostFrame frame;
        std::set<int> changed;
    };
    // Inverting the checksum byte with 0xFF changes every bit, so it can no longer match and the
    // frame must change nothing.
    auto bad = parameter(2, 3, 1, 2);
    bad[5] ^= 0xFF;
    // The cases cover widths 1 and 2 and the image's first and last positions. A pair starting at
    // 63 would reach 64, and it changes nothing at all rather than one byte. Mode position 12 on
    // an A/F unit is stored only for 252 in turbo mode, and a pair starting at 11 in idle writes
    // 11 alone.
    const Case cases[] = {
        {"ignition width 2", config(Unit::Ign6), parameter(2, 3, 0x02, 0x64), {3, 4}},
        {"ignition width 1 keeps the neighbour",
         config(Unit::Ign4),
         parameter(1, 11, 7, 0x99),
         {11}},
        {"cylinder mask", config(Unit::Ign6), parameter(1, 12, 0x70, 0x00), {12}},
        {"A/F speed word", config(Unit::Af606), parameter(2, 9, 0x12, 0x34), {9, 10}},
        {"A/F one byte", config(Unit::Af404), parameter(1, 5, 155, 0x42), {5}},
        {"lot date", config(Unit::Af606), parameter(2, 14, 0x12, 0x75), {14, 15}},
        {"table cell", config(Unit::Af606, AfMode::Turbo), parameter(2, 39, 0x11, 0x94), {39, 40}},
        {"unused position 0", config(Unit::Ign6), parameter(1, 0, 9, 9), {0}},
        {"last position", config(Unit::Ign6), parameter(1, 63, 9, 9), {63}},
        {"last pair", config(Unit::Ign6), parameter(2, 62, 8, 9), {62, 63}},
        {"pair beyond the image", config(Unit::Ign6), parameter(2, 63, 8, 9), {}},
        {"position beyond the image", config(Unit::Ign6), parameter(1, 200, 8, 9), {}},
        {"bad checksum", config(Unit::Ign6), bad, {}},
        {"A/F mode byte: no table request",
         config(Unit::Af606, AfMode::IdleTurboOffered),
         parameter(1, 12, 255, 0),
         {}},
        {"A/F mode byte: 252 while idle",
         config(Unit::Af606, AfMode::IdleTurboOffered),
         parameter(1, 12, 252, 0),
         {}},
        {"A/F mode byte: 252 in turbo",
         config(Unit::Af606, AfMode::Turbo),
         parameter(1, 12, 252, 0),
         {12}},
        {"A/F pair over the mode byte", config(Unit::Af606), parameter(2, 11, 0x40, 0x00), {11}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Ecu per case, so no case sees what an earlier one stored.
        Ecu ecu(c.unit);
        // Copied before sending, so unchanged positions are compared with the image as it was.
        const Image before = ecu.stored();
        const Reaction r = send(ecu, c.frame);
        // Compared as sets, so the order of the reported positions does not matter.
        EXPECT_EQ(std::set<int>(r.positions.begin(), r.positions.end()), c.changed);
        for (int p = 0; p < 64; ++p) {
            const auto i = static_cast<std::size_t>(p);
            if (c.changed.count(p)) {
                // The frame's byte 2 is the first position written and its data starts at offset
                // 3, so position p takes frame byte 3 + p - frame[2]. For parameter(2, 3, 0x02,
                // 0x64), position 4 takes frame[4] = 0x64.
                EXPECT_EQ(ecu.stored()[i], c.frame[static_cast<std::size_t>(3 + p - c.frame[2])])
                    << "position " << p;
            } else {
                EXPECT_EQ(ecu.stored()[i], before[i]) << "position " << p;
            }
        }
        // Stored positions 1 to 15 come back mirrored in the next live frame.
        const EcuFrame live = ecu.liveFrame(someValues());
        // Live offset 31 - p shows stored position p: position 1 at offset 30, position 15 at
        // offset 16.
        for (int p = 1; p <= 15; ++p)
            EXPECT_EQ(live[static_cast<std::size_t>(31 - p)],
                      ecu.stored()[static_cast<std::size_t>(p)])
                << "position " << p;
    }
}

// Neither a bad checksum nor an unknown command starts the stream, but connect does. A second
// connect reports AlreadyStreaming and leaves the stream running.
TEST(EcuCommands, SilentUntilConnectAndBadChecksumsIgnored)
{
    Ecu ecu(config(Unit::Ign6));
    EXPECT_FALSE(ecu.streaming());
    auto connect = protocol::commandFrame(protocol::kCmdConnect);
    auto broken = connect;
    // Flipping only the lowest bit of the checksum is enough for handle to refuse the frame.
    broken[5] ^= 1;
    EXPECT_EQ(send(ecu, broken).kind, Reaction::Kind::BadChecksum);
    EXPECT_FALSE(ecu.streaming());
    // A correctly checksummed frame whose command byte the unit does not know.
    EXPECT_EQ(send(ecu, protocol::commandFrame(0x33)).kind, Reaction::Kind::UnknownCommand);
    EXPECT_FALSE(ecu.streaming());
    EXPECT_EQ(send(ecu, connect).kind, Reaction::Kind::Connected);
    EXPECT_TRUE(ecu.streaming());
    EXPECT_EQ(send(ecu, connect).kind, Reaction::Kind::AlreadyStreaming);
    EXPECT_TRUE(ecu.streaming());
}

// Checks the fixed bytes of each unit's live frame, then decodes the measured values back with the
// tool's formulas, within what each formula's rounding allows.
TEST(EcuFrames, LiveFrameLayout)
{
    struct Case
    {
        UnitConfig unit;
        int modelByte;
        int byte2;
        int byte3;
    };
    const LiveValues v = someValues();
    // For ignition units, byte 2 is nonzero only when the other cylinder count is offered: 3 on
    // the 6-cylinder unit, 2 on the 4-cylinder. A/F units carry the inverted idle and A/F motor
    // steps in bytes 2 and 3.
    const Case cases[] = {
        {config(Unit::Ign6), 6, 0, 0},
        {config(Unit::Ign6, AfMode::Idle, true), 6, 3, 0},
        {config(Unit::Ign4), 4, 0, 0},
        {config(Unit::Ign4, AfMode::Idle, true), 4, 2, 0},
        {config(Unit::Af606), 16, 255 - v.idleStep, 255 - v.afStep},
        {config(Unit::Af404, AfMode::Turbo), 14, 255 - v.idleStep, 255 - v.afStep},
    };
    for (const auto &c : cases) {
        Ecu ecu(c.unit);
        SCOPED_TRACE(std::string(unitName(ecu.unit())));
        const EcuFrame f = ecu.liveFrame(v);
        EXPECT_TRUE(protocol::isEcuFrame(f));
        EXPECT_EQ(f[1], c.modelByte);
        EXPECT_EQ(f[2], c.byte2);
        EXPECT_EQ(f[3], c.byte3);
        // The model looked up from byte 1 supplies the modelCode that the speed formula divides
        // by.
        const auto model = protocol::modelByByte(f[1]);
        ASSERT_TRUE(model);
        // Decoded with the tool's own formulas.
        EXPECT_NEAR(protocol::speedFromPeriod(model->modelCode, word(f, 15, 14)), v.rpm, 2.0);
        // Voltages are decoded at 13107 counts per volt, so the rounding of the stored word must
        // stay within 1e-4 V.
        EXPECT_NEAR(word(f, 5, 4) / 13107.0, v.o2Volts, 1e-4);
        EXPECT_NEAR(protocol::TemperatureFromRaw(static_cast<float>(word(f, 7, 6))), v.airCelsius,
                    0.01);
        // MAP uses the same volt scale and then 24.7311827957 kPa per volt, and 60 kPa must come
        // back within 0.01.
        EXPECT_NEAR(word(f, 9, 8) / 13107.0 * 24.7311827957, v.mapKpa, 0.01);
        EXPECT_NEAR(protocol::TemperatureFromRaw(static_cast<float>(word(f, 11, 10))),
                    v.coolantCelsius, 0.01);
        EXPECT_NEAR(word(f, 13, 12) / 13107.0, v.tpsVolts, 1e-4);
    }
}

TEST(EcuFrames, SpeedWordMatchesTheToolsFormula)
{
    // 30000000 / 4 / 4096 = 1831.0546875: a period of exactly 0x1000.
    Ecu ecu(config(Unit::Ign4));
    LiveValues v = someValues();
    // This speed gives a whole-number period, so the word must be exactly 0x1000, with no rounding
    // either way.
    v.rpm = 1831.0546875;
    EcuFrame f = ecu.liveFrame(v);
    EXPECT_EQ(f[15], 0x10);
    EXPECT_EQ(f[14], 0x00);
    v.rpm = 0; // a stopped engine reports no period; the tool shows 0
    f = ecu.liveFrame(v);
    EXPECT_EQ(f[15], 0);
    EXPECT_EQ(f[14], 0);
}

// What the tool's editors show for a unit's stored parameters must lie in the editors' ranges,
// so that a fresh unit reads back plausibly and the sliders need no clamping.
TEST(EcuFrames, DefaultParametersReadBackWithinTheEditorRanges)
{
    struct Case
    {
        UnitConfig unit;
        int sliderMax; // Max of the RPM sliders after identification
        // An offset turns a stored period word into the slider position the tool shows: sliderMax
        // + offset - word.
        int maxOffset;
        int ratedOffset;
    };
    const Case cases[] = {
        {config(Unit::Ign6), 4167, 833, 833},
        {config(Unit::Ign4), 4167, 833, 833},
        {config(Unit::Af606), 8240, 2000, 2142},
        {config(Unit::Af404, AfMode::Turbo), 8240, 2000, 2142},
    };
    for (const auto &c : cases) {
        Ecu ecu(c.unit);
        SCOPED_TRACE(std::string(unitName(ecu.unit())));
        const EcuFrame f = ecu.liveFrame(someValues());
        const int code = ecu.modelCode();
        const int m = word(f, 22, 21);
        const int r = word(f, 24, 23);
        ASSERT_NE(m, 0);
        ASSERT_NE(r, 0);
        // A stored word is a period, and 30000000 / modelCode / word turns it back into RPM. For
        // example, on Ign6 a Max word of 900 gives 5555.6 rpm and a slider of 4167 + 833 - 900 =
        // 4100, both inside their ranges.
        const double maxRpm = 30000000.0 / code / m;
        const double ratedRpm = 30000000.0 / code / r;
        EXPECT_GT(maxRpm, ratedRpm);
        EXPECT_GE(maxRpm, 5500);
        EXPECT_LE(maxRpm, 7000);
        EXPECT_GE(ratedRpm, 4500);
        const int maxSlider = c.sliderMax + c.maxOffset - m;
        const int ratedSlider = c.sliderMax + c.ratedOffset - r;
        EXPECT_GE(maxSlider, 0);
        EXPECT_LE(maxSlider, c.sliderMax);
        EXPECT_GE(ratedSlider, 0);
        EXPECT_LE(ratedSlider, c.sliderMax);

        const int lot = word(f, 17, 16);
        // The lot word packs the fields 24, 3 and 21 at multipliers 512, 32 and 1: 12288 + 96 + 21
        // = 12405.
        EXPECT_EQ(lot, (2024 % 100) * 512 + 3 * 32 + 21);

        auto inRange = [](int v, int hi) { return v >= 0 && v <= hi; };
        if (!ecu.isAirFuel()) {
            // Base Curve is stored above a per-model base, 38400 for code 6 and 24832 otherwise.
            // The editor shows the word minus that base, which must lie in 0..5000.
            const int base = code == 6 ? 38400 : 24832;
            EXPECT_TRUE(inRange(word(f, 28, 27) - 512, 300)) << "Ad/RPM";
            EXPECT_TRUE(inRange(word(f, 30, 29) - 200, 500)) << "Dwell";
            EXPECT_TRUE(inRange(word(f, 26, 25) - base, 5000)) << "Base Curve";
            EXPECT_TRUE(inRange(f[20], code == 6 ? 20 : 16)) << "Ad/Load";
            EXPECT_EQ(f[19], 255) << "every cylinder in use";
        } else {
            // Most A/F bytes are stored inverted, so the editor value is 255 minus the byte. The
            // init-set values must stay at 254 or below, which means the byte is at least 1.
            EXPECT_TRUE(inRange(255 - f[30], 254)) << "A/F motor init set";
            EXPECT_TRUE(inRange(255 - f[29], 255)) << "A/F motor max";
            EXPECT_TRUE(inRange(255 - f[28], 255)) << "A/F motor min";
            EXPECT_TRUE(inRange(f[27], 20)) << "A/F motor adjust";
            EXPECT_TRUE(inRange(255 - f[26], 254)) << "idle motor init set";
            EXPECT_TRUE(inRange(250 - f[25], 200)) << "idle speed set";
            // The idle speed byte is a period as well: 117187.5 / modelCode / byte must come out
            // within 15 rpm of 850.
            EXPECT_NEAR(117187.5 / code / f[25], 850, 15) << "idle speed";
            EXPECT_TRUE(inRange(255 - f[20], 255)) << "idle motor min";
            EXPECT_TRUE(inRange(f[18] - 15, 90)) << "TPS idle max";
        }
    }
}

// Mode byte 19 for each A/F mode. No mode turns the table frames on by itself.
TEST(EcuFrames, ModeByteByAfMode)
{
    struct Case
    {
        AfMode mode;
        int byte19;
    };
    for (const Case c : {Case{AfMode::Idle, 255}, Case{AfMode::IdleTurboOffered, 251},
                         Case{AfMode::Turbo, kModeTurbo}}) {
        Ecu ecu(config(Unit::Af606, c.mode));
        EXPECT_EQ(ecu.liveFrame(someValues())[19], c.byte19);
        EXPECT_EQ(ecu.mode(), c.mode);
        EXPECT_FALSE(ecu.tableFramesOn());
    }
}

// Asks for the table by storing 252 at mode position 12 in turbo mode. It then checks that the
// table frame mirrors stored positions 33..59 and decodes as rising speeds.
TEST(EcuFrames, TableFrameLayoutAndCellWrites)
{
    Ecu ecu(config(Unit::Af606, AfMode::Turbo));
    EXPECT_EQ(send(ecu, parameter(1, 12, 252, 0)).kind, Reaction::Kind::TableStarted);
    EXPECT_TRUE(ecu.tableFramesOn());
    EXPECT_EQ(ecu.liveFrame(someValues())[19], 252); // still turbo to the tool

    EcuFrame t = ecu.tableFrame();
    EXPECT_TRUE(protocol::isEcuFrame(t));
    EXPECT_EQ(t[1], 0xA5);
    for (int p = 33; p <= 59; ++p)
        EXPECT_EQ(t[static_cast<std::size_t>(63 - p)], ecu.stored()[static_cast<std::size_t>(p)]);

    // The table reads as the tool shows it: control speeds rising, the blow-off above them.
    double previous = 0;
    for (int c = 0; c < 8; ++c) {
        // Cell c's period sits at offsets 30 - 2c and 29 - 2c, which are stored positions 33 + 2c
        // and 34 + 2c. Cell 3 is at offsets 24 and 23, which are positions 39 and 40.
        const int period = word(t, 30 - 2 * c, 29 - 2 * c);
        ASSERT_GT(period, 0);
        // The speed is 15000000 / period, so the allowed periods of 2000..30000 give speeds from
        // 7500 down to 500.
        const double speed = 15000000.0 / period;
        EXPECT_GT(speed, previous) << "cell " << c;
        EXPECT_GE(period, 2000);
        EXPECT_LE(period, 30000);
        previous = speed;
    }
    // Offsets 6 and 5, positions 57 and 58, hold the blow-off period, whose speed must be above
    // the last control cell.
    EXPECT_GT(15000000.0 / word(t, 6, 5), previous);

    // AA 02 27 11 94 78 stages period 4500 in cell 3; a step cell write is one byte.
    send(ecu, parameter(2, 39, 0x11, 0x94));
    // Position 53 shows at table offset 10 as stored, and the step editor reads it inverted: 255 -
    // 55 = 200.
    send(ecu, parameter(1, 53, 55, 0));
    t = ecu.tableFrame();
    // 0x11 * 256 + 0x94 = 4500.
    EXPECT_EQ(word(t, 24, 23), 4500);
    EXPECT_EQ(255 - t[10], 200);
}

// Sends the switch twice per case. The first switch toggles only where the config offers it, and
// the second must bring back bytes 1, 2 and 19 of the original live frame.
TEST(EcuSwitch, TogglesWhenOffered)
{
    struct Case
    {
        const char *name;
        UnitConfig unit;
        Reaction::Kind first;
        int modelByteAfter;
        int offerByteAfter; // ignition: byte 2
        int modeByteAfter;  // A/F: byte 19
    };
    // A value of -1 marks a byte that the case does not check.
    const Case cases[] = {
        {"6 to 4", config(Unit::Ign6, AfMode::Idle, true), Reaction::Kind::Switched, 4, 2, -1},
        {"4 to 6", config(Unit::Ign4, AfMode::Idle, true), Reaction::Kind::Switched, 6, 3, -1},
        {"6 not offered", config(Unit::Ign6), Reaction::Kind::SwitchNotOffered, 6, 0, -1},
        {"idle to turbo", config(Unit::Af606, AfMode::IdleTurboOffered), Reaction::Kind::Switched,
         16, -1, kModeTurbo},
        {"turbo to idle", config(Unit::Af404, AfMode::Turbo), Reaction::Kind::Switched, 14, -1,
         251},
        {"idle without turbo", config(Unit::Af606), Reaction::Kind::SwitchNotOffered, 16, -1, 255},
    };
    const auto cmd = protocol::commandFrame(protocol::kCmdSwitch);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ecu ecu(c.unit);
        const EcuFrame before = ecu.liveFrame(someValues());
        EXPECT_EQ(send(ecu, cmd).kind, c.first);
        const EcuFrame after = ecu.liveFrame(someValues());
        EXPECT_EQ(after[1], c.modelByteAfter);
        if (c.offerByteAfter >= 0) {
            EXPECT_EQ(after[2], c.offerByteAfter);
        }
        if (c.modeByteAfter >= 0) {
            EXPECT_EQ(after[19], c.modeByteAfter);
        }
        // A second switch brings the first configuration back.
        send(ecu, cmd);
        const EcuFrame back = ecu.liveFrame(someValues());
        EXPECT_EQ(back[1], before[1]);
        EXPECT_EQ(back[2], before[2]);
        EXPECT_EQ(back[19], before[19]);
    }
}

// After a 6-to-4 switch the editors must show the same values. Base Curve is read relative to each
// model's base, and the Max and Rated words are rescaled so that 30000000 / cylinders / word
// agrees within 5 rpm.
TEST(EcuSwitch, CylinderSwitchKeepsWhatTheEditorsShow)
{
    Ecu ecu(config(Unit::Ign6, AfMode::Idle, true));
    const EcuFrame six = ecu.liveFrame(someValues());
    send(ecu, protocol::commandFrame(protocol::kCmdSwitch));
    const EcuFrame four = ecu.liveFrame(someValues());
    EXPECT_EQ(word(four, 26, 25) - 24832, word(six, 26, 25) - 38400) << "Base Curve";
    EXPECT_NEAR(30000000.0 / 4 / word(four, 22, 21), 30000000.0 / 6 / word(six, 22, 21), 5);
    EXPECT_NEAR(30000000.0 / 4 / word(four, 24, 23), 30000000.0 / 6 / word(six, 24, 23), 5);
    EXPECT_EQ(four[19] & 0x30, 0x30) << "the two missing cylinders read as in use";
}

// Leaving turbo turns the table frames off. Coming back to turbo leaves them off until 252 is
// written to the mode position again.
TEST(EcuSwitch, LeavingTurboStopsTheTable)
{
    Ecu ecu(config(Unit::Af606, AfMode::Turbo));
    send(ecu, parameter(1, 12, 252, 0));
    ASSERT_TRUE(ecu.tableFramesOn());
    send(ecu, protocol::commandFrame(protocol::kCmdSwitch));
    EXPECT_FALSE(ecu.tableFramesOn());
    EXPECT_EQ(ecu.mode(), AfMode::IdleTurboOffered);
    send(ecu, protocol::commandFrame(protocol::kCmdSwitch));
    EXPECT_EQ(ecu.mode(), AfMode::Turbo);
    EXPECT_FALSE(ecu.tableFramesOn()) << "the table needs asking for again";
}

// Parameter frames change only the stored image. Write copies the image and the current unit into
// the flash, and the flash's text form restores both into a new Ecu.
TEST(EcuFlash, WriteStoresTheCurrentParameters)
{
    Ecu ecu(config(Unit::Ign6, AfMode::Idle, true));
    const Image factory = ecu.flash().image;
    send(ecu, parameter(2, 3, 0x02, 0x64));
    EXPECT_EQ(ecu.flash().image, factory) << "nothing reaches the flash before the write";
    send(ecu, protocol::commandFrame(protocol::kCmdSwitch));
    EXPECT_EQ(send(ecu, protocol::commandFrame(protocol::kCmdWrite)).kind, Reaction::Kind::Written);
    EXPECT_EQ(ecu.flash().image, ecu.stored());
    EXPECT_EQ(ecu.flash().unit, Unit::Ign4);

    // Kept in a file and restored by the next run.
    const auto parsed = parseFlashText(flashText(ecu.flash()));
    ASSERT_TRUE(std::holds_alternative<FlashContent>(parsed));
    Ecu next(config(Unit::Ign6, AfMode::Idle, true));
    // restoreFlash returns an empty error on success. The new Ecu started as Ign6 and becomes Ign4
    // because its config offers the other count.
    EXPECT_FALSE(next.restoreFlash(std::get<FlashContent>(parsed)));
    EXPECT_EQ(next.unit(), Unit::Ign4);
    EXPECT_EQ(next.stored(), ecu.stored());
}

// A flash file is accepted for the running unit, or for its other cylinder count when that is
// offered. A refused restore leaves the stored image as it was.
TEST(EcuFlash, RestoreRefusesAnotherUnit)
{
    struct Case
    {
        UnitConfig running;
        Unit inFile;
        bool accepted;
    };
    const Case cases[] = {
        {config(Unit::Ign6), Unit::Ign6, true},
        {config(Unit::Ign6), Unit::Ign4, false}, // the other count is not offered
        {config(Unit::Ign6, AfMode::Idle, true), Unit::Ign4, true},
        {config(Unit::Ign6, AfMode::Idle, true), Unit::Af606, false},
        {config(Unit::Af606), Unit::Af404, false},
        {config(Unit::Af404), Unit::Af404, true},
    };
    for (const auto &c : cases) {
        Ecu ecu(c.running);
        const Image before = ecu.stored();
        FlashContent content{c.inFile, {}};
        // One marker byte, so an accepted restore shows as a change in stored().
        content.image[3] = 0x42;
        const auto error = ecu.restoreFlash(content);
        EXPECT_EQ(!error, c.accepted) << unitName(c.running.unit) << " <- " << unitName(c.inFile);
        EXPECT_EQ(ecu.stored() == before, !c.accepted);
    }
}

TEST(EcuFlash, FileTextErrorsNameTheLine)
{
    // The good case is flashText's own output, so the parser is checked against what the writer
    // produces.
    const std::string good = flashText({Unit::Af606, {}});
    struct Case
    {
        std::string text;
        const char *expected; // part of the message; empty for a good text
    };
    const Case cases[] = {
        {good, ""},
        {"# note\n\n" + good, ""},
        {"unit af999\n", "line 1: unknown unit"},
        {"unit ign6\nimage 00 01\n", "line 2: expected 64 bytes, found 2"},
        {"unit ign6\nimage zz\n", "line 2: 'zz' is no hexadecimal byte"},
        {"unit ign6\nimage 100\n", "line 2: '100' is no hexadecimal byte"},
        {"unit ign6\ncolour red\n", "line 2: unknown entry"},
        {"unit ign6\n", "no 'image' line"},
        {"", "no 'unit' line"},
    };
    for (const auto &c : cases) {
        const auto parsed = parseFlashText(c.text);
        // An empty expected string marks a text that must parse.
        if (*c.expected == '\0') {
            EXPECT_TRUE(std::holds_alternative<FlashContent>(parsed)) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
            EXPECT_NE(std::get<std::string>(parsed).find(c.expected), std::string::npos)
                << std::get<std::string>(parsed);
        }
    }
}
