/*
 * Unit tests for the simulator's model pieces. HostFramer cuts host bytes into frame, garbage and
 * incomplete pieces, with a gap time-out, and logLine renders those pieces as text. applyFault
 * damages a live frame, and Streamer has fault turns, table frames, silence, pacing and adapter
 * latency. The engine model is checked for ranges and for its round trip through the live frame
 * and the protocol decoders. parseOptions is tried on good and bad command lines. Most tests are
 * tables of cases run in a loop, each failure naming its case.
 */
#include "model/engine.h"
#include "model/hostframer.h"
#include "model/logline.h"
#include "model/options.h"
#include "model/stream.h"
#include "protocol/frames.h"
#include "protocol/models.h"
#include "protocol/temperature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ecusim;
using Bytes = std::vector<std::uint8_t>;
using PieceKind = HostFramer::Piece::Kind;

TEST(HostFramer, CutsTheStreamIntoFrames)
{
    // Bytes that arrive together, with their arrival time.
    struct Feed
    {
        double atMs;
        Bytes bytes;
    };
    struct Expected
    {
        PieceKind kind;
        Bytes bytes;
    };
    struct Case
    {
        const char *name;
        std::vector<Feed> feeds;
        std::vector<Expected> pieces; // after a final expiry
    };
    // Six-byte frames the cases reuse. badParam carries a checksum byte that the LogLine test
    // reports as bad.
    const Bytes connect{0xAA, 0x55, 0x48, 0x07, 0x16, 0x64};
    const Bytes write{0xAA, 0x55, 0x48, 0x07, 0x1A, 0x68};
    const Bytes badParam{0xAA, 0x02, 0x09, 0x12, 0x34, 0x00};
    // a is taken by value, so the result is a fresh copy with b appended.
    auto join = [](Bytes a, const Bytes &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The bad-checksum case still expects badParam as one whole Frame piece, not as garbage, with
    // the next frame intact after it. In the gap case, the feed at 100 comes after the 20 ms gap,
    // so the three partial bytes expire as Incomplete first.
    const Case cases[] = {
        {"one frame", {{0, connect}}, {{PieceKind::Frame, connect}}},
        {"two frames in one read",
         {{0, join(connect, write)}},
         {{PieceKind::Frame, connect}, {PieceKind::Frame, write}}},
        {"a frame in pieces",
         {{0, {0xAA, 0x55}}, {3, {0x48, 0x07, 0x16}}, {5, {0x64}}},
         {{PieceKind::Frame, connect}}},
        {"garbage before a frame",
         {{0, join({0x01, 0x02}, connect)}},
         {{PieceKind::Garbage, {0x01, 0x02}}, {PieceKind::Frame, connect}}},
        {"a frame cut off by a gap",
         {{0, {0xAA, 0x55, 0x48}}, {100, connect}},
         {{PieceKind::Incomplete, {0xAA, 0x55, 0x48}}, {PieceKind::Frame, connect}}},
        {"a bad checksum drops the frame whole",
         {{0, join(badParam, connect)}},
         {{PieceKind::Frame, badParam}, {PieceKind::Frame, connect}}},
        {"trailing garbage",
         {{0, join(write, {0x07})}},
         {{PieceKind::Frame, write}, {PieceKind::Garbage, {0x07}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 20 is the gap in ms after which an unfinished frame is given up. The next test shows a
        // feed at 100 expiring at 120.
        HostFramer framer(20);
        std::vector<HostFramer::Piece> got;
        for (const auto &f : c.feeds) {
            auto pieces = framer.feed(f.bytes, f.atMs);
            got.insert(got.end(), pieces.begin(), pieces.end());
        }
        // Expiring at a far time flushes whatever the framer still holds, such as trailing garbage
        // or an unfinished frame.
        auto rest = framer.expire(1e9);
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_EQ(got.size(), c.pieces.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.pieces[i].kind) << i;
            EXPECT_EQ(got[i].bytes, c.pieces[i].bytes) << i;
            // Every Frame piece carries a parsed frame, the bad-checksum one included, and no
            // other kind does.
            EXPECT_EQ(got[i].frame.has_value(), got[i].kind == PieceKind::Frame) << i;
        }
        // After the flush nothing is pending, so there is no expiry left to wait for.
        EXPECT_FALSE(framer.nextExpiry());
    }
}

// An unfinished frame yields nothing at once. Its expiry is the feed time plus the gap, 100 + 20 =
// 120. expire() before that returns nothing, and after it returns one piece.
TEST(HostFramer, WaitsForTheGapBeforeGivingUp)
{
    HostFramer framer(20);
    EXPECT_TRUE(framer.feed(Bytes{0xAA, 0x01}, 100).empty());
    ASSERT_TRUE(framer.nextExpiry());
    EXPECT_DOUBLE_EQ(*framer.nextExpiry(), 120);
    EXPECT_TRUE(framer.expire(110).empty());
    EXPECT_EQ(framer.expire(121).size(), 1u);
}

TEST(LogLine, KindBytesAndVerdict)
{
    // One framer serves every case, since each case feeds one whole frame and leaves nothing
    // behind.
    HostFramer framer;
    struct Case
    {
        Bytes bytes;
        const char *expected;
    };
    // Each line is the time in seconds to three places, right-aligned, so 1500 ms prints as 1.500.
    // Then come the padded kind, the bytes in hex, the checksum verdict and the caller's text.
    const Case cases[] = {
        {{0xAA, 0x55, 0x48, 0x07, 0x16, 0x64},
         "     1.500 connect    AA 55 48 07 16 64 checksum=ok done"},
        {{0xAA, 0x02, 0x09, 0x12, 0x34, 0xFB},
         "     1.500 parameter  AA 02 09 12 34 FB checksum=ok done"},
        {{0xAA, 0x02, 0x09, 0x12, 0x34, 0x00},
         "     1.500 parameter  AA 02 09 12 34 00 checksum=bad(want FB) done"},
        {{0xAA, 0x55, 0x48, 0x07, 0x0D, 0x5B},
         "     1.500 switch     AA 55 48 07 0D 5B checksum=ok done"},
        {{0xAA, 0x07, 0x00, 0x00, 0x00, 0xB1},
         "     1.500 unknown    AA 07 00 00 00 B1 checksum=ok done"},
    };
    for (const auto &c : cases) {
        const auto pieces = framer.feed(c.bytes, 1500);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(logLine(1500, pieces[0], "done"), c.expected);
    }
    // A garbage piece has no frame, so its checksum column shows '-'.
    const HostFramer::Piece garbage{PieceKind::Garbage, {0x01, 0xFF}, std::nullopt, 0};
    EXPECT_EQ(logLine(0, garbage, "ignored"), "     0.000 garbage    01 FF checksum=- ignored");
}

TEST(Faults, EachKindBreaksTheFrameItsWay)
{
    Ecu ecu(UnitConfig{});
    const EcuFrame frame = ecu.liveFrame(LiveValues{});
    // A fixed seed makes the random faults repeat from run to run; 20 rounds try several draws of
    // each kind.
    std::minstd_rand rng(7);
    for (int round = 0; round < 20; ++round) {
        // Garbage leaves the 32-byte frame intact at the end and puts 1 to 31 bytes before it,
        // giving sizes 33 to 63.
        const Bytes garbage = applyFault(frame, FaultKind::Garbage, rng);
        EXPECT_GE(garbage.size(), 33u);
        EXPECT_LE(garbage.size(), 63u);
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), garbage.end() - 32));

        // Drop removes a byte and Insert adds one, giving 31 and 33 bytes, and the same end bytes
        // are expected each round.
        const Bytes dropped = applyFault(frame, FaultKind::Drop, rng);
        EXPECT_EQ(dropped.size(), 31u);
        EXPECT_EQ(dropped.front(), 0x55);
        EXPECT_EQ(dropped.back(), 0xAA);

        const Bytes inserted = applyFault(frame, FaultKind::Insert, rng);
        EXPECT_EQ(inserted.size(), 33u);
        EXPECT_EQ(inserted.front(), 0x55);
        EXPECT_EQ(inserted.back(), 0xAA);
    }
    // Trailer alters only the last byte: everything before it still matches, yet isEcuFrame
    // rejects it. Header also fails that check. Model passes it, but with a model byte modelByByte
    // does not know.
    const Bytes trailer = applyFault(frame, FaultKind::Trailer, rng);
    EXPECT_FALSE(protocol::isEcuFrame(trailer));
    EXPECT_TRUE(std::equal(frame.begin(), frame.end() - 1, trailer.begin()));
    EXPECT_FALSE(protocol::isEcuFrame(applyFault(frame, FaultKind::Header, rng)));
    const Bytes model = applyFault(frame, FaultKind::Model, rng);
    EXPECT_TRUE(protocol::isEcuFrame(model));
    EXPECT_FALSE(protocol::modelByByte(model[1]));
}

// With faultEvery 3, the 3rd, 6th, 9th and 12th frames carry a fault, taking the list's kinds in
// turn: Trailer, Drop, Trailer, Drop.
TEST(Streamer, FaultsTakeTurnsOnEveryNthFrame)
{
    StreamPlan plan;
    plan.faults = {FaultKind::Trailer, FaultKind::Drop};
    plan.faultEvery = 3;
    Streamer s(plan);
    Ecu ecu(UnitConfig{});
    std::vector<std::optional<FaultKind>> seen;
    for (int i = 0; i < 12; ++i)
        seen.push_back(s.next(ecu, LiveValues{}, i * 40.0).fault);
    const std::vector<std::optional<FaultKind>> expected{
        {}, {}, FaultKind::Trailer, {}, {}, FaultKind::Drop,
        {}, {}, FaultKind::Trailer, {}, {}, FaultKind::Drop};
    EXPECT_EQ(seen, expected);
}

// Before the host request only live frames go out. After the ecu handles it, the streamer
// alternates table and live frames, table first.
TEST(Streamer, TableFramesFollowLiveFrames)
{
    UnitConfig c;
    c.unit = Unit::Af606;
    c.mode = AfMode::Turbo;
    Ecu ecu(c);
    Streamer s(StreamPlan{});
    EXPECT_FALSE(s.next(ecu, LiveValues{}, 0).table);
    EXPECT_FALSE(s.next(ecu, LiveValues{}, 40).table);
    protocol::HostFrame request{0xAA, 1, 12, 252, 0, 0};
    // The last byte is set to the frame's checksum before parsing, and the parse result is
    // dereferenced unchecked.
    request[5] = protocol::checksum(request);
    ecu.handle(*protocol::parseHostFrame(request));
    std::string kinds;
    for (int i = 0; i < 6; ++i) {
        const Transmission t = s.next(ecu, LiveValues{}, 80 + i * 40.0);
        kinds += t.table ? 'T' : 'L';
        // The second byte tells the two kinds apart, with the values checked here.
        EXPECT_EQ(t.bytes[1], t.table ? 0xA5 : 16);
    }
    EXPECT_EQ(kinds, "TLTLTL");
}

TEST(Streamer, SilenceAfterFrames)
{
    struct Case
    {
        long after;
        long forMs;
        std::vector<std::pair<double, bool>> probes; // time, line down
    };
    // Frames start every 40 ms and take 33.33 ms at the line rate.
    const Case cases[] = {
        {3, -1, {{0, false}, {100, false}, {114, true}, {1e9, true}}},
        {3, 100, {{100, false}, {114, true}, {213, true}, {214, false}}},
    };
    // Three frames start at 0, 40 and 80, so the third ends at about 113.3. Down from there: false
    // at 100, true at 114. With 100 ms of silence the line is up again at about 213.3: true at
    // 213, false at 214. A negative length keeps it down for good.
    for (const auto &c : cases) {
        StreamPlan plan;
        plan.silentAfter = c.after;
        plan.silentForMs = c.forMs;
        Streamer s(plan);
        Ecu ecu(UnitConfig{});
        for (int i = 0; i < 3; ++i)
            s.next(ecu, LiveValues{}, i * 40.0);
        for (const auto &[at, down] : c.probes)
            EXPECT_EQ(s.lineDown(at), down) << "after " << c.after << " at " << at;
    }
}

// nextStart(0, 32) is the next start after a 32-byte frame begun at 0. With pacing it is the later
// of the period and the line time: 40 stays 40, while 0 and 20 become 33.3. Without pacing it is
// the period alone, so 0 gives 0.
TEST(Streamer, FramePacing)
{
    struct Case
    {
        int periodMs;
        bool pacing;
        double expectedNext; // after a 32-byte frame started at 0
    };
    const Case cases[] = {
        {40, true, 40},           {0, true, 32 * kByteMs},
        {20, true, 32 * kByteMs}, // a frame cannot leave faster than the line carries it
        {20, false, 20},          {0, false, 0},
    };
    for (const auto &c : cases) {
        StreamPlan plan;
        plan.periodMs = c.periodMs;
        plan.pacing = c.pacing;
        EXPECT_NEAR(Streamer(plan).nextStart(0, 32), c.expectedNext, 1e-9)
            << c.periodMs << (c.pacing ? " paced" : "");
    }
    // 32 bytes take about 33.333 ms, so kByteMs is about 1.042 ms.
    EXPECT_NEAR(32 * kByteMs, 33.333, 0.001);
}

// handOverTime rounds an arrival up to the next multiple of the latency, and an arrival exactly on
// a tick leaves with it. A latency of 0 hands bytes over at once. For example, 16.1 with 16 gives
// 32, and 300 with 255 gives 510.
TEST(Streamer, UsbLatencyHandsBytesOverAtTheNextTick)
{
    struct Case
    {
        int latencyMs;
        double arrivalMs;
        double expected;
    };
    const Case cases[] = {
        {0, 5.2, 5.2},   // no adapter: at once
        {16, 0.5, 16},   // waits for the tick
        {16, 16, 16},    // arriving on a tick leaves with it
        {16, 16.1, 32},  // just missed one
        {16, 33.3, 48},  // the last byte of a frame started at 0
        {1, 33.3, 34},   // a latency timer set to its lowest
        {255, 300, 510}, // and to its highest
    };
    for (const auto &c : cases) {
        StreamPlan plan;
        plan.usbLatencyMs = c.latencyMs;
        EXPECT_NEAR(Streamer(plan).handOverTime(c.arrivalMs), c.expected, 1e-9)
            << c.latencyMs << " ms latency, arrival at " << c.arrivalMs;
    }
}

TEST(Engine, BehavesLikeARunningEngine)
{
    UnitConfig c;
    c.unit = Unit::Af606;
    const Ecu ecu(c);
    const EngineTune tune = tuneOf(ecu);
    EXPECT_NEAR(tune.idleRpm, 850, 10);
    EXPECT_LT(tune.peakRpm, ecu.ratedSpeed());

    // Extremes start past any value the engine gives, so the first sample sets each one.
    double minRpm = 1e9, maxRpm = 0, minO2 = 9, maxO2 = 0, lastCoolant = -100;
    double tpsAtIdle = 0, tpsAtPeak = 0, mapAtIdle = 0, mapAtPeak = 0;
    int idleMin = 255, idleMax = 0, afMin = 255, afMax = 0;
    // 40 ms steps over 300 units of t, which covers several turns of the 24-unit sweep and the
    // whole warm-up from 20 to about 90 degrees.
    for (double t = 0; t < 300; t += 0.04) {
        const LiveValues v = engineAt(t, tune);
        minRpm = std::min(minRpm, v.rpm);
        maxRpm = std::max(maxRpm, v.rpm);
        minO2 = std::min(minO2, v.o2Volts);
        maxO2 = std::max(maxO2, v.o2Volts);
        // Coolant never falls, within rounding.
        EXPECT_GE(v.coolantCelsius, lastCoolant - 1e-9);
        lastCoolant = v.coolantCelsius;
        EXPECT_GE(v.o2Volts, 0.1);
        EXPECT_LE(v.o2Volts, 0.9);
        EXPECT_GT(v.mapKpa, 20);
        EXPECT_LT(v.mapKpa, 123); // the frame's 16 bits reach about 123.7 kPa
        EXPECT_GE(v.tpsVolts, 0.4);
        EXPECT_LE(v.tpsVolts, 4.5);
        idleMin = std::min(idleMin, v.idleStep);
        idleMax = std::max(idleMax, v.idleStep);
        afMin = std::min(afMin, v.afStep);
        afMax = std::max(afMax, v.afStep);
        EXPECT_GE(v.afStep, tune.afStepMin);
        EXPECT_LE(v.afStep, tune.afStepMax);
        // The sweep repeats every 24 units of t. Samples in its first 5 count as idle, and those
        // between 12.5 and 15.5 as the peak. Throttle must then rise by over 2 V and pressure by
        // over 30 kPa.
        if (std::fmod(t, 24.0) < 5) {
            tpsAtIdle = std::max(tpsAtIdle, v.tpsVolts);
            mapAtIdle = std::max(mapAtIdle, v.mapKpa);
        } else if (std::fmod(t, 24.0) > 12.5 && std::fmod(t, 24.0) < 15.5) {
            tpsAtPeak = std::max(tpsAtPeak, v.tpsVolts);
            mapAtPeak = std::max(mapAtPeak, v.mapKpa);
        }
    }
    EXPECT_NEAR(minRpm, tune.idleRpm, 20);
    EXPECT_NEAR(maxRpm, tune.peakRpm, 20);
    EXPECT_LT(minO2, 0.2);
    EXPECT_GT(maxO2, 0.8);
    EXPECT_NEAR(engineAt(0, tune).coolantCelsius, 20, 0.01);
    EXPECT_NEAR(lastCoolant, 90, 1);
    EXPECT_GT(tpsAtPeak, tpsAtIdle + 2);
    EXPECT_GT(mapAtPeak, mapAtIdle + 30);
    EXPECT_GT(idleMax - idleMin, 10) << "the idle stepper moves";
    EXPECT_GT(afMax - afMin, 10) << "the A/F stepper moves";
}

// For three units, each live frame of the sweep must decode back to the values that built it. The
// period word comes from bytes 15 (high) and 14 (low), and speed must come back within 0.2 %. The
// coolant word is bytes 11 and 10, within 0.01 degrees.
TEST(Engine, LiveFramesOfTheSweepDecodeToTheSweep)
{
    for (Unit unit : {Unit::Ign6, Unit::Ign4, Unit::Af606}) {
        UnitConfig c;
        c.unit = unit;
        const Ecu ecu(c);
        const auto code = protocol::modelByByte(ecu.modelByte())->modelCode;
        for (double t = 0; t < 24; t += 0.5) {
            const LiveValues v = engineAt(t, tuneOf(ecu));
            const EcuFrame f = ecu.liveFrame(v);
            const int period = protocol::word(f, 15, 14);
            ASSERT_GT(f[15], 0) << "the tool reads 0 r/min when the high byte is 0";
            EXPECT_NEAR(protocol::speedFromPeriod(code, period), v.rpm, v.rpm * 0.002);
            EXPECT_NEAR(protocol::TemperatureFromRaw(static_cast<float>(protocol::word(f, 11, 10))),
                        v.coolantCelsius, 0.01);
        }
    }
}

namespace {

// Thin wrapper so the tests can pass a braced list of arguments.
ParseResult parse(std::vector<std::string_view> args)
{
    return parseOptions(args);
}

} // namespace

// ok() fails the test with the parser's error when a line is refused. It then returns default
// Options, so the later checks still run.
TEST(Options, GoodCommandLines)
{
    auto ok = [](std::vector<std::string_view> args) {
        const ParseResult r = parse(args);
        EXPECT_TRUE(r.options) << r.error;
        return r.options.value_or(Options{});
    };
    Options o = ok({});
    EXPECT_EQ(o.unit.unit, Unit::Ign6);
    EXPECT_EQ(o.stream.periodMs, 40);
    EXPECT_TRUE(o.stream.pacing);
    EXPECT_FALSE(o.stream.wholeFrames);
    EXPECT_EQ(o.stream.usbLatencyMs, 0);

    // Both "--opt value" and "--opt=value" are accepted; a model suffix sets the mode or the offer
    // flag.
    o = ok({"--model", "af606-turbo"});
    EXPECT_EQ(o.unit.unit, Unit::Af606);
    EXPECT_EQ(o.unit.mode, AfMode::Turbo);
    o = ok({"--model=af404", "--mode", "idle-turbo-offered"});
    EXPECT_EQ(o.unit.unit, Unit::Af404);
    EXPECT_EQ(o.unit.mode, AfMode::IdleTurboOffered);
    o = ok({"--model", "ign4-offer"});
    EXPECT_TRUE(o.unit.offerOther);
    o = ok({"--model", "ign6", "--offer", "--lot", "2009-03-21"});
    EXPECT_TRUE(o.unit.offerOther);
    EXPECT_EQ(lotWord(o.unit.lot), 4725);

    // o still holds the previous line's options; readerPaced is off unless asked for.
    EXPECT_FALSE(o.readerPaced);
    o = ok({"--period", "0", "--no-pacing", "--whole-frames", "--seed=9", "--reader-paced"});
    EXPECT_EQ(o.stream.periodMs, 0);
    EXPECT_FALSE(o.stream.pacing);
    EXPECT_TRUE(o.stream.wholeFrames);
    EXPECT_EQ(o.stream.seed, 9u);
    EXPECT_TRUE(o.readerPaced);

    o = ok({"--usb-latency", "16"});
    EXPECT_EQ(o.stream.usbLatencyMs, 16);
    // Adapter latency keeps pacing on; the bad cases show it refuses --no-pacing and
    // --whole-frames.
    EXPECT_TRUE(o.stream.pacing);

    o = ok({"--fault", "garbage,model"});
    EXPECT_EQ(o.stream.faults, (std::vector<FaultKind>{FaultKind::Garbage, FaultKind::Model}));
    // faultEvery is 10 when only --fault is given.
    EXPECT_EQ(o.stream.faultEvery, 10);
    o = ok({"--fault-every", "4", "--fault", "drop"});
    EXPECT_EQ(o.stream.faultEvery, 4);

    o = ok({"--silent-after", "5"});
    EXPECT_EQ(o.stream.silentAfter, 5);
    // A negative length means silent for good, as in SilenceAfterFrames. --silent-for alone sets
    // silentAfter to 25.
    EXPECT_LT(o.stream.silentForMs, 0);
    o = ok({"--silent-for", "300"});
    EXPECT_EQ(o.stream.silentAfter, 25);
    EXPECT_EQ(o.stream.silentForMs, 300);

    // The run script's own arguments, then the user's.
    o = ok({"--link", "/tmp/x/com1", "--log", "/tmp/x/log", "--model", "af606-turbo"});
    EXPECT_EQ(o.link, "/tmp/x/com1");
    EXPECT_EQ(o.logFile, "/tmp/x/log");
    o = ok({"--device", "/dev/ttyUSB0", "--flash", "f.txt"});
    EXPECT_EQ(o.device, "/dev/ttyUSB0");
    EXPECT_EQ(o.flashFile, "f.txt");
    EXPECT_TRUE(ok({"--help"}).help);

    // An empty replay file means no replay; given one, the speed defaults to 1.0.
    EXPECT_TRUE(o.replayFile.empty());
    o = ok({"--replay", "run.capture", "--speed", "2.5", "--loop", "--link", "/tmp/x/com1"});
    EXPECT_EQ(o.replayFile, "run.capture");
    EXPECT_EQ(o.replaySpeed, 2.5);
    EXPECT_TRUE(o.replayLoop);
    o = ok({"--replay=run.capture", "--speed=0.01", "--log", "/tmp/x/log"});
    EXPECT_EQ(o.replaySpeed, 0.01);
    EXPECT_FALSE(o.replayLoop);
    EXPECT_EQ(ok({"--replay", "run.capture"}).replaySpeed, 1.0);
}

// Each bad line must yield no options and an error that contains the expected fragment. Matching
// only a fragment leaves the rest of the wording free.
TEST(Options, BadCommandLinesSayWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string_view> args;
        const char *expected;
    };
    // The limits shown: the adapter latency runs 1 to 255 and the replay speed 0.01 to 100, with
    // nan and 1e3 refused. --device excludes --link and --reader-paced. Flags refuse a value, and
    // unit options are refused with --replay.
    const Case cases[] = {
        {{"--model"}, "--model needs a unit"},
        {{"--model", "ign8"}, "unknown unit 'ign8'"},
        {{"--model", "ign6-turbo"}, "only the suffix -offer"},
        {{"--model", "af606-fast"}, "idle, offer or turbo"},
        {{"--mode", "turbo"}, "A/F units"},
        {{"--model", "af606", "--offer"}, "--mode offer"},
        {{"--model", "af606-turbo", "--mode", "idle"}, "give the mode once"},
        {{"--period", "abc"}, "--period: 'abc' is not a whole number"},
        {{"--period", "-5"}, "--period"},
        {{"--period"}, "--period needs"},
        {{"--fault", "smoke"}, "unknown kind 'smoke'"},
        {{"--fault-every", "3"}, "needs --fault"},
        {{"--fault-every", "0", "--fault", "drop"}, "--fault-every"},
        {{"--silent-after", "x"}, "--silent-after"},
        {{"--lot", "2009-02-30"}, "--lot"},
        {{"--lot", "21.03.2009"}, "--lot"},
        {{"--log"}, "--log needs a path"},
        {{"--device", "/dev/ttyS0", "--link", "/tmp/l"}, "with --device there is none"},
        {{"--no-pacing=yes"}, "takes no value"},
        {{"--reader-paced=1"}, "takes no value"},
        {{"--device", "/dev/ttyS0", "--reader-paced"}, "with --device there is none"},
        {{"--usb-latency", "0"}, "--usb-latency: '0' is not a whole number of milliseconds"},
        {{"--usb-latency", "256"}, "(1 to 255)"},
        {{"--usb-latency", "16", "--whole-frames"}, "give one of them"},
        {{"--usb-latency", "16", "--no-pacing"}, "needs the line rate"},
        {{"--colour"}, "unknown option --colour"},
        {{"ign6"}, "unexpected argument 'ign6'"},
        {{"--replay"}, "--replay needs a path"},
        {{"--speed", "2"}, "--speed applies to --replay FILE only"},
        {{"--loop"}, "--loop applies to --replay FILE only"},
        {{"--replay", "c", "--speed", "0"}, "--speed: '0' is not a factor from 0.01 to 100"},
        {{"--replay", "c", "--speed", "fast"}, "'fast' is not a factor"},
        {{"--replay", "c", "--speed", "1e3"}, "'1e3' is not a factor"},
        {{"--replay", "c", "--speed", "nan"}, "'nan' is not a factor"},
        {{"--replay", "c", "--speed"}, "--speed needs a factor"},
        {{"--replay", "c", "--loop=yes"}, "takes no value"},
        {{"--replay", "c", "--model", "af606"}, "--model describes a simulated unit"},
        {{"--period", "0", "--replay", "c"}, "--period describes a simulated unit"},
        {{"--replay", "c", "--fault", "drop"}, "--fault describes a simulated unit"},
    };
    for (const auto &c : cases) {
        const ParseResult r = parse(c.args);
        EXPECT_FALSE(r.options) << c.expected;
        EXPECT_NE(r.error.find(c.expected), std::string::npos)
            << "got: " << r.error << "\nwanted: " << c.expected;
    }
}
