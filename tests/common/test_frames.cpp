/*
 * Tests the protocol layer: the host's command and parameter frames, the width of each parameter
 * position per model, and parsing host frames back. It also covers recognising and routing the
 * unit's 32-byte frames, finding a frame start in bytes that begin mid-frame, and the model byte
 * table with its speed conversions. bytes builds a host frame from a list, with zeros after it.
 * liveFrame builds a bare unit frame with only its 0x55 header, model byte and 0xAA trailer set.
 */
#include "numeric/runtimeerror.h"
#include "protocol/frames.h"
#include "protocol/models.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace protocol;

namespace {

HostFrame bytes(std::initializer_list<int> v)
{
    HostFrame f{};
    std::size_t i = 0;
    for (int b : v)
        f[i++] = static_cast<std::uint8_t>(b);
    return f;
}

std::vector<std::uint8_t> liveFrame(std::uint8_t model)
{
    std::vector<std::uint8_t> f(32, 0);
    f[0] = 0x55;
    f[1] = model;
    f[31] = 0xAA;
    return f;
}

} // namespace

TEST(HostFrames, CommandFramesByteForByte)
{
    struct Case
    {
        std::uint8_t code;
        HostFrame expected;
    };
    // In every case the last byte is the low byte of the sum of the five before it. For connect,
    // 0xAA + 0x55 + 0x48 + 0x07 + 0x16 = 0x164, which gives 0x64.
    const Case cases[] = {
        {kCmdConnect, bytes({0xAA, 0x55, 0x48, 0x07, 0x16, 0x64})},
        {kCmdWrite, bytes({0xAA, 0x55, 0x48, 0x07, 0x1A, 0x68})},
        {kCmdSwitch, bytes({0xAA, 0x55, 0x48, 0x07, 0x0D, 0x5B})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(commandFrame(c.code), c.expected) << int(c.code);
}

TEST(HostFrames, ParameterFrames)
{
    struct Case
    {
        int modelCode;
        int position;
        std::uint8_t hi, lo;
        HostFrame expected;
    };
    // In a parameter frame, the byte after 0xAA is the width and the next is the position,
    // followed by the image bytes at that position and the one after. The last byte is again the
    // low byte of the sum, as 0xAA + 0x02 + 0x09 + 0x12 + 0x34 = 0xFB.
    const Case cases[] = {
        // A/F: position 9 is two bytes wide.
        {2, 9, 0x12, 0x34, bytes({0xAA, 0x02, 0x09, 0x12, 0x34, 0xFB})},
        // A/F: position 12 is one byte wide but still carries its neighbour.
        {2, 12, 0xFC, 0x00, bytes({0xAA, 0x01, 0x0C, 0xFC, 0x00, 0xB3})},
        // Ignition: Ad/RPM 100 -> u = 612 = 0x0264 at position 3.
        {6, 3, 0x02, 0x64, bytes({0xAA, 0x02, 0x03, 0x02, 0x64, 0x15})},
        // Table cell at 39, 4500 = 0x1194.
        {2, 39, 0x11, 0x94, bytes({0xAA, 0x02, 0x27, 0x11, 0x94, 0x78})},
        // Lot date 2009-03-21 = 4725 = 0x1275 at 14.
        {2, 14, 0x12, 0x75, bytes({0xAA, 0x02, 0x0E, 0x12, 0x75, 0x41})},
    };
    for (const auto &c : cases) {
        // Only the two image bytes at the position are set, so the frame shows which bytes it
        // takes from the image.
        ParamBytes image{};
        image[static_cast<std::size_t>(c.position)] = c.hi;
        image[static_cast<std::size_t>(c.position) + 1] = c.lo;
        EXPECT_EQ(parameterFrame(c.modelCode, c.position, image), c.expected)
            << "model " << c.modelCode << " position " << c.position;
    }
}

TEST(HostFrames, WidthRule)
{
    for (int p = 0; p < 63; ++p) {
        // For model code 2, positions 7, 9, 14 and 57 and the odd ones from 33 to 47 are two bytes
        // wide. For codes 4 and 6, every position except 11 and 12 is two bytes wide.
        const bool afWide = p == 7 || p == 9 || p == 14 || p == 57 || (p >= 33 && p <= 47 && p % 2);
        EXPECT_EQ(parameterWidth(2, p), afWide ? 2 : 1) << p;
        const int ign = p == 11 || p == 12 ? 1 : 2;
        EXPECT_EQ(parameterWidth(6, p), ign) << p;
        EXPECT_EQ(parameterWidth(4, p), ign) << p;
    }
}

TEST(HostFrames, PositionOutsideImageIsAnError)
{
    ParamBytes image{};
    // For model 2, position 62 is still accepted, while 63 and negative positions throw instead of
    // reading outside the image.
    EXPECT_NO_THROW(parameterFrame(2, 62, image));
    EXPECT_THROW(parameterFrame(2, 63, image), numeric::RuntimeError);
    EXPECT_THROW(parameterFrame(2, -1, image), numeric::RuntimeError);
}

TEST(HostFrames, ParseRoundTrip)
{
    ParamBytes image{};
    image[9] = 0x12;
    image[10] = 0x34;
    auto f = parameterFrame(2, 9, image);
    auto parsed = parseHostFrame(f);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, ParsedHostFrame::Kind::Parameter);
    EXPECT_TRUE(parsed->checksumOk);
    EXPECT_EQ(parsed->width, 2);
    EXPECT_EQ(parsed->position, 9);
    EXPECT_EQ(parsed->first, 0x12);
    EXPECT_EQ(parsed->second, 0x34);

    // Flipping a bit of the last byte keeps the frame parseable but marks its checksum bad. Only a
    // first byte other than 0xAA makes parsing fail.
    f[5] ^= 1;
    EXPECT_FALSE(parseHostFrame(f)->checksumOk);

    auto cmd = parseHostFrame(commandFrame(kCmdWrite));
    EXPECT_EQ(cmd->kind, ParsedHostFrame::Kind::Command);
    EXPECT_EQ(cmd->code, kCmdWrite);
    f[0] = 0x00;
    EXPECT_FALSE(parseHostFrame(f));
}

TEST(EcuFrames, Recognition)
{
    // A unit frame needs at least 32 bytes, with 0x55 first and 0xAA at index 31; bytes after
    // those are allowed.
    auto good = liveFrame(6);
    EXPECT_TRUE(isEcuFrame(good));

    auto badTrailer = good;
    badTrailer[31] = 0xAB;
    EXPECT_FALSE(isEcuFrame(badTrailer));

    auto startsWithAA = good;
    startsWithAA[0] = 0xAA;
    EXPECT_FALSE(isEcuFrame(startsWithAA));

    std::vector<std::uint8_t> shortBlock(good.begin(), good.begin() + 31);
    EXPECT_FALSE(isEcuFrame(shortBlock));
    EXPECT_FALSE(isEcuFrame({}));

    auto longer = good;
    longer.insert(longer.end(), {0x01, 0x02, 0x03, 0x55});
    EXPECT_TRUE(isEcuFrame(longer));
}

TEST(EcuFrames, FrameStartInBytesThatBeginInsideAFrame)
{
    // Two frames back to back, the first with a 0x55 and a false "AA 55" among its values.
    auto first = liveFrame(6);
    // The line is this frame, then a second frame, then the first four bytes of the first frame
    // again. The 0x55 at index 5 and the AA 55 at 10 and 11 are traps inside the first frame.
    first[5] = 0x55;
    first[10] = 0xAA;
    first[11] = 0x55;
    const auto second = liveFrame(4);
    std::vector<std::uint8_t> line(first);
    line.insert(line.end(), second.begin(), second.end());
    line.insert(line.end(), first.begin(), first.begin() + 4);

    // What waits when the port opened `offset` bytes into the line.
    const auto from = [&](std::size_t offset, std::size_t count = 0) {
        const auto begin = line.begin() + static_cast<std::ptrdiff_t>(offset);
        return std::vector<std::uint8_t>(begin, count ? begin + static_cast<std::ptrdiff_t>(count)
                                                      : line.end());
    };
    struct Case
    {
        const char *name;
        std::vector<std::uint8_t> bytes;
        std::optional<std::size_t> start;
    };
    // Expected starts are indices into the slice. from(1) skips both traps and finds the second
    // frame at line index 32, which is slice index 31. A 0x55 counts even before its trailer has
    // arrived, as the second frame at 12 in from(20, 16) and the AA 55 at 10 in from(1, 20) show;
    // there the 0x55 at line index 5, which does not follow 0xAA, is passed over.
    const Case cases[] = {
        {"in step", from(0), 0},
        {"one byte into a frame", from(1), 31},
        {"at a 0x55 among the values", from(5), 27},
        {"before a false boundary", from(9), 23},
        {"at the last byte of a frame", from(31), 1},
        {"the next frame only begun", from(20, 16), 12},
        {"a false boundary whose end is not in sight yet", from(1, 20), 10},
        {"no frame start in sight", from(12, 18), std::nullopt},
        {"garbage", std::vector<std::uint8_t>(40, 0x11), std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ecuFrameStart(c.bytes), c.start);
    }
}

TEST(EcuFrames, Routing)
{
    auto table = liveFrame(kTableKind);
    // A frame with the table model byte goes to Table only when the flag is true, and a live model
    // byte stays Live either way.
    EXPECT_EQ(routeEcuFrame(table, true), EcuFrameKind::Table);
    EXPECT_EQ(routeEcuFrame(table, false), EcuFrameKind::Live);
    EXPECT_EQ(routeEcuFrame(liveFrame(16), true), EcuFrameKind::Live);
}

TEST(EcuFrames, WordsAndMirror)
{
    auto f = liveFrame(4);
    f[15] = 0x10;
    f[14] = 0x00;
    // word joins a high byte and a low byte: 0x10 * 256 + 0x00 = 4096. Live offsets count back
    // from 31 and table offsets from 63, so live 1 is byte 30 and table 59 is byte 4.
    EXPECT_EQ(word(f, 15, 14), 4096);
    EXPECT_EQ(liveOffset(1), 30);
    EXPECT_EQ(liveOffset(15), 16);
    EXPECT_EQ(tableOffset(33), 30);
    EXPECT_EQ(tableOffset(59), 4);
}

TEST(Models, ByteTable)
{
    struct Case
    {
        int byte;
        int code;
        const char *line;
    };
    // Both A/F model bytes, 16 and 14, map to model code 2, and bytes outside the table, such as
    // 5, give no model.
    const Case known[] = {{6, 6, "Model: VR-606 (Ignition)"},
                          {4, 4, "Model: VR-404 (Ignition)"},
                          {16, 2, "Model: VR-606 (A/F)"},
                          {14, 2, "Model: VR-404 (A/F)"}};
    for (const auto &c : known) {
        auto m = modelByByte(static_cast<std::uint8_t>(c.byte));
        ASSERT_TRUE(m) << c.byte;
        EXPECT_EQ(m->modelCode, c.code);
        EXPECT_EQ(m->modelLine, c.line);
    }
    for (int b : {0, 2, 5, 15, 0xA5, 255})
        EXPECT_FALSE(modelByByte(static_cast<std::uint8_t>(b))) << b;
}

// The stored number (0 before identification) and the kind of unit it stands for.
TEST(Models, CodeNumbers)
{
    struct Case
    {
        int number;
        std::optional<ModelCode> code;
        bool airFuel;
        bool ignition;
    };
    // 0 and numbers of no known kind give no ModelCode and count as neither A/F nor ignition.
    const Case cases[] = {
        {0, std::nullopt, false, false},        {1, std::nullopt, false, false},
        {2, ModelCode::AirFuel, true, false},   {3, std::nullopt, false, false},
        {4, ModelCode::Ignition4, false, true}, {5, std::nullopt, false, false},
        {6, ModelCode::Ignition6, false, true}, {16, std::nullopt, false, false},
        {-2, std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(modelCodeOf(c.number), c.code);
        EXPECT_EQ(isAirFuel(c.number), c.airFuel);
        EXPECT_EQ(isIgnition(c.number), c.ignition);
        if (c.code) {
            EXPECT_EQ(number(*c.code), c.number);
        }
    }
    // Every known model byte must agree with its code about being A/F.
    for (int b = 0; b < 256; ++b) {
        if (const auto m = modelByByte(static_cast<std::uint8_t>(b))) {
            EXPECT_EQ(m->isAirFuel, isAirFuel(m->modelCode)) << b;
        }
    }
}

TEST(Models, SpeedsFromTheUnitsClocks)
{
    // The same 1000 comes from a period of 5000 with code 6 and 15000 with code 2, so for the same
    // speed the A/F period is three times as long.
    EXPECT_DOUBLE_EQ(speedFromPeriod(6, 5000), 1000.0);
    EXPECT_DOUBLE_EQ(speedFromPeriod(2, 15000), 1000.0);
    // The idle speed byte counts 256 ticks of the speed clock: 117187.5 / 2 / 69 = 849.18.
    EXPECT_DOUBLE_EQ(idleSpeedFromByte(2, 69), 117187.5 / 2 / 69);
    EXPECT_DOUBLE_EQ(kIdleSpeedClock, 117187.5);
}
