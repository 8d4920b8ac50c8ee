/*
 * Checks identify, which reads a frame and yields an Identification or nothing, and
 * applyModelValues, which copies the model values into a LinkState. Each test builds frames with
 * FrameBuilder from a model byte, optionally sets bytes 2 and 19, and compares the results. The
 * values compared are the per-model offsets, the editor maxima, which groups, cylinder boxes and
 * buttons are shown, and the captions. Only the A/F models carry modeText and tableButtonShown.
 */
#include "logic/identification.h"
#include "support/logicframes.h"

#include <gtest/gtest.h>

using namespace logic;

namespace {

// Looks up one editor's maximum in id.editorMax and returns -1 when the editor has no entry. No
// case expects -1, so an absent entry fails the comparison instead of passing.
std::int32_t maxOf(const Identification &id, Editor e)
{
    for (const auto &m : id.editorMax)
        if (m.editor == e)
            return m.max;
    return -1;
}

} // namespace

TEST(Identification, ModelValuesPerModelByte)
{
    struct Case
    {
        int b1;
        const char *line;
        std::int16_t code;
        std::int32_t base, maxOff, ratedOff;
        bool af;
        std::int32_t rpmMax, vscMax, adLoadMax, dwellMax, baseMax;
    };
    // There is one row per known model byte. The A/F bytes 16 and 14 share every model value and
    // differ only in modelLine. Byte 19 is 255 in each row; on A/F controllers that value gives
    // Idle with no switch, as SwitchButtonAndModes shows.
    const Case cases[] = {
        {6, "Model: VR-606 (Ignition)", 6, 38400, 833, 833, false, 4167, 300, 20, 500, 5000},
        {4, "Model: VR-404 (Ignition)", 4, 24832, 833, 833, false, 4167, 300, 16, 500, 5000},
        {16, "Model: VR-606 (A/F)", 2, 38400, 2000, 2142, true, 8240, 254, 255, 90, 200},
        {14, "Model: VR-404 (A/F)", 2, 38400, 2000, 2142, true, 8240, 254, 255, 90, 200},
    };
    for (const auto &c : cases) {
        const auto id =
            identify(FrameBuilder(static_cast<std::uint8_t>(c.b1)).byte(19, 255).frame());
        ASSERT_TRUE(id) << c.b1;
        EXPECT_EQ(id->modelLine, c.line);
        EXPECT_EQ(id->modelCode, c.code);
        EXPECT_EQ(id->baseOffset, c.base);
        EXPECT_EQ(id->maxOffset, c.maxOff);
        EXPECT_EQ(id->ratedOffset, c.ratedOff);
        EXPECT_EQ(id->afGroupShown, c.af);
        // MaxRpm and RatedRpm share one limit in every row.
        EXPECT_EQ(maxOf(*id, Editor::MaxRpm), c.rpmMax);
        EXPECT_EQ(maxOf(*id, Editor::RatedRpm), c.rpmMax);
        EXPECT_EQ(maxOf(*id, Editor::AdRpm), c.vscMax);
        EXPECT_EQ(maxOf(*id, Editor::AdLoad), c.adLoadMax);
        EXPECT_EQ(maxOf(*id, Editor::Dwell), c.dwellMax);
        EXPECT_EQ(maxOf(*id, Editor::Base), c.baseMax);
        EXPECT_EQ(id->modeText.has_value(), c.af) << "modeText only for A/F";
        EXPECT_EQ(id->tableButtonShown.has_value(), c.af) << "Cmd_TB only for A/F";
    }
}

TEST(Identification, UnknownModelBytesGiveNothing)
{
    // A byte next to a known one (5), zero, and the extremes all give no Identification.
    for (int b1 : {5, 0, 2, 0xA5, 255})
        EXPECT_FALSE(identify(FrameBuilder(static_cast<std::uint8_t>(b1)).frame())) << b1;
}

TEST(Identification, CylinderBoxes)
{
    const auto six = identify(FrameBuilder(6).frame());
    const auto four = identify(FrameBuilder(4).frame());
    const auto af = identify(FrameBuilder(16).frame());

    // The 6-cylinder model shows all eight boxes, the 4-cylinder model hides indices 4 and 5, and
    // the A/F model shows none.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(six->cylinderBoxShown[i]) << i;
        EXPECT_EQ(four->cylinderBoxShown[i], i != 4 && i != 5) << i;
        EXPECT_FALSE(af->cylinderBoxShown[i]) << i;
    }
    // The 4-cylinder model relabels the first four captions, so the caption at index 3 differs
    // between the two ignition models.
    EXPECT_EQ(six->cylinderBoxCaption[3], "E Cyl");
    EXPECT_EQ(six->cylinder4Box, Cylinder4BoxPlacement::BetweenCylinders3And5);
    EXPECT_EQ(four->cylinderBoxCaption[0], "B Cyl");
    EXPECT_EQ(four->cylinderBoxCaption[1], "C Cyl");
    EXPECT_EQ(four->cylinderBoxCaption[2], "D Cyl");
    EXPECT_EQ(four->cylinderBoxCaption[3], "A Cyl");
    EXPECT_EQ(four->cylinder4Box, Cylinder4BoxPlacement::InPlaceOfCylinder6);
    EXPECT_EQ(af->cylinder4Box, Cylinder4BoxPlacement::Unchanged);

    // A 4-cylinder unit, then after a reconnect a 6-cylinder one: Che(3) first takes the place
    // of Che(5), then sits halfway between Che(2) and Che(4).
    const double che2 = 3000, che4 = 6000, che5 = 7500;
    // With the 4-cylinder placement the box sits at Che(5), which is 7500. With the 6-cylinder
    // placement it sits at (3000 + 6000) / 2 = 4500. Unchanged gives no position.
    EXPECT_EQ(cylinder4BoxLeft(four->cylinder4Box, che2, che4, che5), 7500.0);
    EXPECT_EQ(cylinder4BoxLeft(six->cylinder4Box, che2, che4, che5), 4500.0);
    EXPECT_EQ(cylinder4BoxLeft(af->cylinder4Box, che2, che4, che5), std::nullopt);
}

TEST(Identification, SwitchButtonAndModes)
{
    struct Case
    {
        int b1, b2, b19;
        bool cmd46;
        std::optional<std::string_view> caption;
        std::optional<std::string_view> modeText;
        std::optional<bool> cmdTb;
        bool idleGroup;
    };
    // On ignition models b2 decides the switch: 3 on byte 6 and 2 on byte 4 show it, and the other
    // value hides it. On A/F models b19 decides: 255 is Idle with no switch, 251 is Idle with a
    // switch to Turbo, and 252 is Turbo with the table button and no idle group. Byte 14 with b19
    // 0 also reads as Turbo.
    const Case cases[] = {
        {6, 0, 0, false, {}, {}, {}, true},
        {6, 3, 0, true, "Change To 4 Cly", {}, {}, true},
        {6, 2, 0, false, {}, {}, {}, true},
        {4, 2, 0, true, "Change To 6 Cly", {}, {}, true},
        {4, 3, 0, false, {}, {}, {}, true},
        {16, 0, 255, false, {}, "Idle ", false, true},
        {16, 0, 251, true, "Change To Turbo", "Idle ", false, true},
        {16, 0, 252, true, "Change To Idle", "Turbo ", true, false},
        {14, 0, 0, true, "Change To Idle", "Turbo ", true, false},
    };
    for (const auto &c : cases) {
        const auto id = identify(
            FrameBuilder(static_cast<std::uint8_t>(c.b1)).byte(2, c.b2).byte(19, c.b19).frame());
        ASSERT_TRUE(id);
        // All three bytes go into each failure message so that a failing row can be told apart.
        const auto where = ::testing::Message() << c.b1 << '/' << c.b2 << '/' << c.b19;
        EXPECT_EQ(id->switchShown, c.cmd46) << where;
        EXPECT_EQ(id->switchCaption, c.caption) << where;
        EXPECT_EQ(id->modeText, c.modeText) << where;
        EXPECT_EQ(id->tableButtonShown, c.cmdTb) << where;
        EXPECT_EQ(id->idleGroupShown, c.idleGroup) << where;
    }
}

TEST(Identification, ModelValuesGoIntoTheLinkState)
{
    LinkState s;
    // Model byte 16 with b19 252 is Turbo, so modeText becomes "Turbo ".
    applyModelValues(*identify(FrameBuilder(16).byte(19, 252).frame()), s);
    EXPECT_EQ(s.modelCode, 2);
    EXPECT_EQ(s.baseOffset, 38400);
    EXPECT_EQ(s.maxOffset, 2000);
    EXPECT_EQ(s.ratedOffset, 2142);
    EXPECT_EQ(s.modeText, "Turbo ");

    // An ignition controller leaves modeText as it was.
    applyModelValues(*identify(FrameBuilder(4).frame()), s);
    // The ignition model's offsets overwrite the A/F ones, while modeText is kept.
    EXPECT_EQ(s.modelCode, 4);
    EXPECT_EQ(s.baseOffset, 24832);
    EXPECT_EQ(s.maxOffset, 833);
    EXPECT_EQ(s.ratedOffset, 833);
    EXPECT_EQ(s.modeText, "Turbo ");
}
