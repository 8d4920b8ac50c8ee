/*
 * Tests how editor sliders stage bytes into a `LinkState`, how staged positions leave as host
 * frames, how cylinder checkboxes become a mask byte, and how a received frame is read back into
 * editor rows. Staging requires the editor's focus, set with `setEditorFocus`. `editorChange` then
 * writes `ParamImage` and marks `PendingWrite`; `sendNextParameter` drains those marks lowest
 * position first, while `nextParameter` only looks at the next one. The model code chosen by
 * `identified` decides positions, byte widths and offsets.
 */
#include "logic/editors.h"
#include "logic/pacing.h"
#include "support/logicframes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace logic;

namespace {

LinkState identified(std::int16_t modelCode)
{
    LinkState s;
    s.modelCode = modelCode;
    // Model 2 gets its own max and rated offsets and the "Idle " mode text, and model 4 a
    // different base offset. Every other code, 0 included, takes the else branch.
    if (modelCode == 2) {
        s.baseOffset = 38400;
        s.maxOffset = 2000;
        s.ratedOffset = 2142;
        s.modeText = "Idle ";
    } else {
        s.baseOffset = modelCode == 4 ? 24832 : 38400;
        s.maxOffset = 833;
        s.ratedOffset = 833;
    }
    return s;
}

struct Pending
{
    int position;
    std::vector<int> bytes;
};

// Lists each index with `PendingWrite` set, in ascending order across the whole image, so a test
// can check exactly which positions were staged.
std::vector<int> pendingPositions(const LinkState &s)
{
    std::vector<int> p;
    for (std::size_t i = 0; i < LinkState::kImageSize; ++i)
        if (s.PendingWrite[i])
            p.push_back(static_cast<int>(i));
    return p;
}

} // namespace

TEST(Editors, SlotsAndNames)
{
    EXPECT_EQ(focusSlot(Editor::AdRpm), 1);
    EXPECT_EQ(focusSlot(Editor::Dwell), 6);
    EXPECT_EQ(focusSlot(Editor::AfSet), 8);
    EXPECT_EQ(focusSlot(Editor::AfAdj), 11);
    int onScroll = 0;
    // Six of `kEditors` stage while their slider scrolls; `AfMax` is one that does not.
    for (Editor e : kEditors)
        onScroll += stagesOnScroll(e) ? 1 : 0;
    EXPECT_EQ(onScroll, 6);
    EXPECT_FALSE(stagesOnScroll(Editor::AfMax));
}

TEST(Editors, StagedBytes)
{
    struct Case
    {
        const char *what;
        std::int16_t model;
        bool service;
        Editor editor;
        std::int32_t value, max;
        StageStatus status;
        int position;
        std::vector<int> bytes;
    };
    // The same `AdRpm` value of 100 becomes two bytes at position 3 for model 6 but one byte, 155,
    // at position 5 for model 2. `Dwell` and `Base` report `Locked` unless `serviceMode` is set.
    // Before identification the A/F editors still stage, while `AdRpm` reports `NotIdentified`. A
    // value its width cannot hold reports `OutOfRange`.
    const Case cases[] = {
        {"6-cyl Ad/RPM", 6, false, Editor::AdRpm, 100, 300, StageStatus::Staged, 3, {0x02, 0x64}},
        {"A/F idle motor init", 2, false, Editor::AdRpm, 100, 254, StageStatus::Staged, 5, {155}},
        {"A/F TPS idle max", 2, false, Editor::Dwell, 40, 90, StageStatus::Staged, 13, {55}},
        {"A/F idle speed", 2, false, Editor::Base, 200, 200, StageStatus::Staged, 6, {50}},
        {"A/F idle motor min", 2, false, Editor::AdLoad, 5, 255, StageStatus::Staged, 11, {250}},
        {"ignition Max RPM",
         4,
         false,
         Editor::MaxRpm,
         4167,
         4167,
         StageStatus::Staged,
         9,
         {0x03, 0x41}},
        {"ignition Rated RPM",
         6,
         false,
         Editor::RatedRpm,
         0,
         4167,
         StageStatus::Staged,
         7,
         {0x13, 0x88}},
        {"A/F Max RPM", 2, false, Editor::MaxRpm, 0, 8240, StageStatus::Staged, 9, {0x28, 0x00}},
        {"A/F Rated RPM",
         2,
         false,
         Editor::RatedRpm,
         8240,
         8240,
         StageStatus::Staged,
         7,
         {0x08, 0x5E}},
        {"ignition Ad/Load", 4, false, Editor::AdLoad, 7, 16, StageStatus::Staged, 11, {7}},
        {"Dwell locked", 6, false, Editor::Dwell, 300, 500, StageStatus::Locked, -1, {}},
        {"Dwell in service",
         6,
         true,
         Editor::Dwell,
         300,
         500,
         StageStatus::Staged,
         1,
         {0x01, 0xF4}},
        {"Base locked", 4, false, Editor::Base, 1000, 5000, StageStatus::Locked, -1, {}},
        {"6-cyl Base in service",
         6,
         true,
         Editor::Base,
         1000,
         5000,
         StageStatus::Staged,
         5,
         {0x99, 0xE8}},
        {"4-cyl Base in service",
         4,
         true,
         Editor::Base,
         1000,
         5000,
         StageStatus::Staged,
         5,
         {0x64, 0xE8}},
        {"A/F motor init", 2, false, Editor::AfSet, 254, 254, StageStatus::Staged, 1, {1}},
        {"A/F motor init on ignition",
         4,
         false,
         Editor::AfSet,
         254,
         254,
         StageStatus::Staged,
         1,
         {1}},
        {"A/F motor max", 2, false, Editor::AfMax, 0, 255, StageStatus::Staged, 2, {255}},
        {"A/F motor min", 2, false, Editor::AfMin, 255, 255, StageStatus::Staged, 3, {0}},
        {"A/F motor adjust", 2, false, Editor::AfAdj, 20, 20, StageStatus::Staged, 4, {20}},
        {"A/F editor before identification",
         0,
         false,
         Editor::AfAdj,
         3,
         20,
         StageStatus::Staged,
         4,
         {3}},
        {"kind editor before identification",
         0,
         false,
         Editor::AdRpm,
         3,
         300,
         StageStatus::NotIdentified,
         -1,
         {}},
        // VSc still has its start Max 300, which an A/F byte cannot hold.
        {"byte out of range", 2, false, Editor::AdRpm, 300, 300, StageStatus::OutOfRange, -1, {}},
        {"word out of range",
         6,
         false,
         Editor::MaxRpm,
         6000,
         4167,
         StageStatus::OutOfRange,
         -1,
         {}},
    };
    for (const auto &c : cases) {
        LinkState s = identified(c.model);
        s.serviceMode = c.service;
        // Filling the image with 0xEE marks every byte, so any write by a refused change would
        // show.
        s.ParamImage.fill(0xEE);
        // Without this focus `editorChange` reports `NoFocus`, as `UnfocusedEditorStagesNothing`
        // checks.
        setEditorFocus(s, c.editor, true);
        const auto r = editorChange(s, c.editor, c.value, c.max);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.position, c.position) << c.what;
        // A status other than `Staged` must leave both `PendingWrite` and every 0xEE byte
        // untouched.
        if (c.status != StageStatus::Staged) {
            EXPECT_TRUE(pendingPositions(s).empty()) << c.what;
            for (auto b : s.ParamImage)
                EXPECT_EQ(b, 0xEE) << c.what;
            continue;
        }
        EXPECT_EQ(pendingPositions(s), std::vector<int>{c.position}) << c.what;
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(s.ParamImage[static_cast<std::size_t>(c.position) + i], c.bytes[i])
                << c.what << " byte " << i;
    }
}

TEST(Editors, UnfocusedEditorStagesNothing)
{
    for (Editor e : kEditors) {
        LinkState s = identified(2);
        // Without `setEditorFocus` every editor reports `NoFocus` and marks no position.
        EXPECT_EQ(editorChange(s, e, 10, 100).status, StageStatus::NoFocus)
            << "editor " << focusSlot(e);
        EXPECT_TRUE(pendingPositions(s).empty());
    }
}

TEST(Editors, StagedEditsLeaveAsParameterFrames)
{
    LinkState six = identified(6);
    setEditorFocus(six, Editor::AdRpm, true);
    editorChange(six, Editor::AdRpm, 100, 300);
    const auto out = sendNextParameter(six);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->position, 3);
    EXPECT_EQ(out->frame, hostFrame({0xAA, 0x02, 0x03, 0x02, 0x64, 0x15}));

    LinkState af = identified(2);
    // Byte 6 is set beforehand to show that a one-byte position's frame still carries the next
    // image byte. The last frame byte is the low 8 bits of the sum of the five before it.
    af.ParamImage[6] = 0x20;
    setEditorFocus(af, Editor::AdRpm, true);
    editorChange(af, Editor::AdRpm, 100, 254);
    const auto afOut = sendNextParameter(af);
    ASSERT_TRUE(afOut);
    EXPECT_EQ(afOut->frame,
              hostFrame({0xAA, 0x01, 0x05, 0x9B, 0x20, (0xAA + 0x01 + 0x05 + 0x9B + 0x20) & 0xFF}));
}

TEST(Pacing, OnePositionPerFrameLowestFirst)
{
    LinkState s = identified(2);
    s.PendingWrite[9] = true;
    s.PendingWrite[40] = true;
    s.PendingWrite[1] = true;
    s.PendingWrite[60] = true; // beyond the paced positions: never sent
    std::vector<int> sent;
    // Each call clears the position it sends, and the loop ends when no paced position is left
    // pending.
    while (auto out = sendNextParameter(s))
        sent.push_back(out->position);
    EXPECT_EQ(sent, (std::vector<int>{1, 9, 40}));
    EXPECT_TRUE(s.PendingWrite[60]);
    EXPECT_FALSE(s.PendingWrite[1] || s.PendingWrite[9] || s.PendingWrite[40]);
}

TEST(Pacing, TheNextPositionStaysPendingUntilItIsSent)
{
    LinkState s = identified(6);
    s.ParamImage[40] = 0x12;
    s.PendingWrite[40] = true;
    // `nextParameter` builds the frame for the lowest pending position without clearing it, so a
    // second call returns position 40 again; byte 3 of the frame is the image byte.
    const auto next = nextParameter(s);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->position, 40);
    EXPECT_EQ(next->frame[3], 0x12);
    EXPECT_TRUE(s.PendingWrite[40]);
    EXPECT_EQ(nextParameter(s)->position, 40);
}

TEST(CylinderBoxes, Masks)
{
    struct Case
    {
        int model;
        std::array<bool, 8> checked;
        int mask;
    };
    const std::array<bool, 8> all{true, true, true, true, true, true, true, true};
    const std::array<bool, 8> none{};
    const std::array<bool, 8> gasOnly{false, false, false, false, false, false, true, false};
    // With no box checked, model 4 still gives 0x30 and model 6 gives 0. Models 2 and 0 ignore the
    // boxes and give 255.
    const Case cases[] = {
        {4, all, 255},
        {4, gasOnly, 0x70},
        {4, none, 0x30},
        {4, {true, false, true, false, false, false, false, true}, 0x80 + 0x30 + 0x04 + 0x01},
        {6, all, 255},
        {6, none, 0},
        {6, {false, true, false, true, true, false, false, true}, 0x9A},
        {2, none, 255},
        {0, gasOnly, 255},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cylinderMask(c.model, c.checked), c.mask) << c.model << ' ' << c.mask;
}

TEST(CylinderBoxes, ClickStagesOnlyWithTheFocusAndAlwaysReleasesIt)
{
    const std::array<bool, 8> gasOnly{false, false, false, false, false, false, true, false};
    LinkState s = identified(4);
    // Without focus on `kCylinderBoxSlot` a click stages nothing. With it, position 12 takes the
    // mask, and the focus is cleared afterwards.
    EXPECT_FALSE(cylinderBoxClick(s, gasOnly));
    EXPECT_FALSE(s.PendingWrite[12]);

    s.editFocus[kCylinderBoxSlot] = true;
    EXPECT_TRUE(cylinderBoxClick(s, gasOnly));
    EXPECT_TRUE(s.PendingWrite[12]);
    EXPECT_EQ(s.ParamImage[12], 0x70);
    EXPECT_FALSE(s.editFocus[kCylinderBoxSlot]);
}

TEST(Readback, AirFuelRows)
{
    const auto f = FrameBuilder(16)
                       .byte(30, 5)
                       .byte(29, 10)
                       .byte(28, 20)
                       .byte(27, 7)
                       .byte(26, 100)
                       .byte(20, 55)
                       .byte(18, 55)
                       .byte(25, 0)
                       .word(22, 21, 2000)
                       .word(24, 23, 0);
    LinkState s = identified(2);
    const auto rows = readback(f.frame(), s, {8240, 8240});
    struct Row
    {
        Editor editor;
        const char *caption;
        std::int32_t slider;
    };
    // Model 2 rows come in this order, each with a caption and a slider value. A zero in the speed
    // byte captions as 9999.0, and the Rated RPM caption may end right after its colon.
    const Row expected[] = {
        {Editor::AfSet, "A/F Motor Init Set: 250", 250},
        {Editor::AfMax, "A/F Motor Max as Idle : 245", 245},
        {Editor::AfMin, "A/F Motor Min: 235", 235},
        {Editor::AfAdj, "A/F Motor Adj: 7", 7},
        {Editor::AdRpm, "Idle Motor Init Set: 155", 155},
        {Editor::AdLoad, "Idle Motor Min: 200", 200},
        {Editor::Dwell, "Tps Idle Max: 1.07 V", 40},
        // 250 is beyond HSc_Base's Max 200; the slider clamps it.
        {Editor::Base, "Idle Speed Set: 9999.0 (r/min)", 250},
        {Editor::MaxRpm, "Max RPM: 7500.0 (r/min)", 8240},
        {Editor::RatedRpm, "Rated RPM: ", 8240 + 2142},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].editor, expected[i].editor) << i;
        EXPECT_EQ(rows[i].caption, expected[i].caption) << i;
        EXPECT_EQ(rows[i].sliderValue, expected[i].slider) << i;
    }

    // A speed byte of 50 gives a real speed caption, unlike the 0 above.
    const auto idle = readback(FrameBuilder(16).byte(25, 50).frame(), s, {8240, 8240});
    EXPECT_EQ(idle[7].caption, "Idle Speed Set: 1171.9 (r/min)");
}

TEST(Readback, IgnitionRows)
{
    const auto f = FrameBuilder(6)
                       .word(28, 27, 612)
                       .word(30, 29, 0)
                       .word(26, 25, 39400)
                       .byte(20, 12)
                       .word(22, 21, 0)
                       .word(24, 23, 1000);
    const auto rows = readback(f.frame(), identified(6), {4167, 4167});
    struct Row
    {
        Editor editor;
        const char *caption;
        std::int32_t slider;
    };
    // Model 6 rows come in a different order and number from the A/F ones; here the Max RPM
    // caption is the one left empty after its colon.
    const Row expected[] = {
        {Editor::AdRpm, "Ad/RPM: 100", 100},
        {Editor::Dwell, "Dwell: -200", -200},
        {Editor::Base, "Base Curve: 1000", 1000},
        {Editor::AdLoad, "Ad/Load: 12", 12},
        {Editor::MaxRpm, "Max RPM: ", 5000},
        {Editor::RatedRpm, "Rated RPM: 5000.0 (r/min)", 4000},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].editor, expected[i].editor) << i;
        EXPECT_EQ(rows[i].caption, expected[i].caption) << i;
        EXPECT_EQ(rows[i].sliderValue, expected[i].slider) << i;
    }
}

TEST(Readback, FocusedSliderIsLeftAloneWhileItsLabelFollows)
{
    LinkState s = identified(2);
    setEditorFocus(s, Editor::Dwell, true);
    // While `Dwell` holds focus, `assignsSlider` is false for it, so its slider keeps its
    // position, yet its caption follows byte 18 (55 gives 1.07 V, 60 gives 1.17 V). The unfocused
    // `Base` editor still gets its slider assigned.
    for (int b18 : {55, 60}) {
        const auto rows = readback(FrameBuilder(16).byte(18, b18).frame(), s, {8240, 8240});
        const auto &dwell = rows[6];
        ASSERT_EQ(dwell.editor, Editor::Dwell);
        EXPECT_FALSE(assignsSlider(s, dwell.editor));
        EXPECT_EQ(dwell.caption, b18 == 55 ? "Tps Idle Max: 1.07 V" : "Tps Idle Max: 1.17 V");
        EXPECT_EQ(rows[7].editor, Editor::Base);
        EXPECT_TRUE(assignsSlider(s, rows[7].editor));
    }
    // A default `LinkState` with empty limits makes `readback` throw `invalid_argument`.
    EXPECT_THROW(readback(FrameBuilder(16).frame(), LinkState{}, {}), std::invalid_argument);
}
