// One received block through logic::receive: what the caller must apply, what the state
// keeps, and the one parameter frame an applied frame allows.

#include "logic/receive.h"

#include "support/logicframes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace logic;
using namespace std::chrono_literals;
using Kind = Received::Kind;

namespace {

// A live frame of the kind `model` with a speed, the lot word and the two RPM limits set.
FrameBuilder liveFrame(std::uint8_t model, int modeByte = 255)
{
    FrameBuilder f(model);
    f.word(15, 14, 2500)      // period: 2000 r/min on a 6-cylinder unit
        .word(17, 16, 0x1275) // lot 2009-03-21
        .byte(19, modeByte)   // A/F mode byte; the cylinder mask on ignition units
        .word(22, 21, 300)    // Max RPM word
        .word(24, 23, 400);   // Rated RPM word
    return f;
}

Received receiveBytes(const FrameBuilder &f, LinkState &state)
{
    return receive(f.bytes(), state);
}

// The state after `model`'s first frame identified it and was applied without controls.
LinkState identifiedBy(std::uint8_t model, int modeByte = 255)
{
    LinkState s;
    const Received r = receiveBytes(liveFrame(model, modeByte), s);
    applyWithoutControls(s, r);
    return s;
}

std::optional<std::int32_t> sliderValueOf(const Received &r, Editor e)
{
    const auto row = std::find_if(r.readback.begin(), r.readback.end(),
                                  [&](const ReadbackRow &x) { return x.editor == e; });
    if (row == r.readback.end())
        return std::nullopt;
    return row->sliderValue;
}

} // namespace

TEST(Receive, BlocksThatAreNoFrameResynchronise)
{
    struct Case
    {
        const char *what;
        std::vector<std::uint8_t> block;
    };
    FrameBuilder good = liveFrame(6);
    std::vector<std::uint8_t> wrongStart(good.bytes().begin(), good.bytes().end());
    wrongStart[0] = 0x00;
    std::vector<std::uint8_t> wrongEnd(good.bytes().begin(), good.bytes().end());
    wrongEnd[31] = 0x00;
    const Case cases[] = {
        {"a wrong start byte", wrongStart},
        {"a wrong end byte", wrongEnd},
        {"a short block", std::vector<std::uint8_t>(good.bytes().begin(), good.bytes().end() - 1)},
        {"an empty block", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkState s;
        s.PendingWrite[3] = true;
        const Received r = receive(c.block, s);
        EXPECT_EQ(r.kind, Kind::Resynchronise);
        EXPECT_FALSE(r.identification);
        EXPECT_FALSE(s.identified);
        EXPECT_EQ(s.modelCode, 0);
        EXPECT_FALSE(s.parameterDue); // a rejected block allows no parameter frame
        EXPECT_TRUE(s.tableFrame.empty());
    }
}

TEST(Receive, TableFramesAreStoredOnlyWhenAsked)
{
    FrameBuilder table(protocol::kTableKind);
    table.byte(4, 0x11).byte(30, 0x22);

    LinkState asked = identifiedBy(16, 253);
    asked.tableRequested = true;
    const Received shown = receiveBytes(table, asked);
    EXPECT_EQ(shown.kind, Kind::Table);
    EXPECT_EQ(shown.frame, table.bytes());
    EXPECT_EQ(asked.tableFrame,
              std::vector<std::uint8_t>(table.bytes().begin(), table.bytes().end()));
    EXPECT_FALSE(asked.parameterDue); // accepted only once it was shown

    // Not asked for, the table's kind byte is a model byte like any other: no unit has it.
    LinkState notAsked;
    const Received unknown = receiveBytes(table, notAsked);
    EXPECT_EQ(unknown.kind, Kind::UnitNotIdentified);
    EXPECT_TRUE(notAsked.tableFrame.empty());
}

TEST(Receive, AnUnknownModelIdentifiesNothing)
{
    LinkState s;
    const Received r = receiveBytes(liveFrame(5), s);
    EXPECT_EQ(r.kind, Kind::UnitNotIdentified);
    EXPECT_EQ(r.frame[1], 5);
    EXPECT_FALSE(r.identification);
    EXPECT_TRUE(r.readback.empty());
    EXPECT_FALSE(s.identified);
    EXPECT_EQ(s.modelCode, 0);
}

TEST(Receive, TheFirstLiveFrameIdentifiesEachKindOfUnit)
{
    struct Case
    {
        std::uint8_t model;
        std::int16_t modelCode;
        std::int32_t rpmSliderMax;
        std::int32_t maxOffset, ratedOffset;
        const char *modeText; // A/F units only
    };
    const Case cases[] = {
        {6, 6, 4167, 833, 833, ""},
        {4, 4, 4167, 833, 833, ""},
        {16, 2, 8240, 2000, 2142, "Idle "},
        {14, 2, 8240, 2000, 2142, "Idle "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        LinkState s;
        const Received r = receiveBytes(liveFrame(c.model), s);
        ASSERT_EQ(r.kind, Kind::Live);
        ASSERT_TRUE(r.identification);
        EXPECT_EQ(r.identification->modelByte, c.model);
        // The model values are in place for the decode; the unit counts as identified only
        // once the caller applied the identification.
        EXPECT_EQ(s.modelCode, c.modelCode);
        EXPECT_EQ(s.maxOffset, c.maxOffset);
        EXPECT_EQ(s.ratedOffset, c.ratedOffset);
        EXPECT_EQ(s.modeText, c.modeText);
        EXPECT_FALSE(s.identified);
        // The RPM sliders are measured back from the Max this identification gives them.
        EXPECT_EQ(s.maxRpmSliderMax, c.rpmSliderMax);
        EXPECT_EQ(sliderValueOf(r, Editor::MaxRpm), c.rpmSliderMax + c.maxOffset - 300);
        EXPECT_EQ(sliderValueOf(r, Editor::RatedRpm), c.rpmSliderMax + c.ratedOffset - 400);

        applyWithoutControls(s, r);
        EXPECT_TRUE(s.identified);
        const Received next = receiveBytes(liveFrame(c.model), s);
        EXPECT_EQ(next.kind, Kind::Live);
        EXPECT_FALSE(next.identification); // identified once, not for every frame
    }
}

TEST(Receive, LiveFramesCarryTheDecodedValuesAndTheReadback)
{
    LinkState s = identifiedBy(6);
    const FrameBuilder f = liveFrame(6).byte(20, 7).word(28, 27, 612);
    const Received r = receiveBytes(f, s);
    ASSERT_EQ(r.kind, Kind::Live);
    EXPECT_EQ(r.live.bytes, f.bytes());
    EXPECT_DOUBLE_EQ(r.live.values.engineSpeed, 2000.0);
    EXPECT_EQ(r.live.values.lotCaption, "LOT: 2009-03-21");
    ASSERT_TRUE(r.live.values.cylinderBoxes);
    EXPECT_EQ(sliderValueOf(r, Editor::AdRpm), 100);
    EXPECT_EQ(sliderValueOf(r, Editor::AdLoad), 7);
    ASSERT_FALSE(r.readback.empty());
    EXPECT_EQ(r.readback.back().editor, Editor::RatedRpm);
    EXPECT_EQ(r.readback.back().caption, "Rated RPM: 12500.0 (r/min)");
}

TEST(Receive, TheTachometerFollowsOnlyTheRowsApplied)
{
    LinkState s = identifiedBy(6);
    const GaugeScale before = s.tachometer;
    // Other limits than the identifying frame's: the scale has to change.
    const Received r = receiveBytes(liveFrame(6).word(22, 21, 250).word(24, 23, 350), s);
    EXPECT_EQ(s.tachometer.Max, before.Max); // nothing assigned before the rows are

    // The range after the Max RPM row; the red zone after the Rated RPM row.
    const TachometerAssignments range = tachometerAfterRow(s, r.tachometer, Editor::MaxRpm);
    ASSERT_TRUE(range.Max);
    EXPECT_TRUE(range.TMax);
    EXPECT_TRUE(range.TSep);
    EXPECT_FALSE(range.THi);
    EXPECT_EQ(s.tachometer.Max, *range.Max);
    EXPECT_EQ(s.tachometer.THi, before.THi); // a frame gone stale here keeps the old red zone

    const TachometerAssignments redZone = tachometerAfterRow(s, r.tachometer, Editor::RatedRpm);
    ASSERT_TRUE(redZone.THi);
    EXPECT_EQ(s.tachometer.THi, *redZone.THi);
    EXPECT_EQ(redZone.Max, s.tachometer.Max); // assigned again, to redraw the scale
    EXPECT_FALSE(redZone.TMax);

    const TachometerAssignments other = tachometerAfterRow(s, r.tachometer, Editor::AdRpm);
    EXPECT_FALSE(other.TMax || other.TSep || other.THi || other.Max);
}

TEST(Receive, AFrameGoesStaleWhenTheUnitIsForgotten)
{
    LinkState s = identifiedBy(6);
    const Received r = receiveBytes(liveFrame(6), s);
    EXPECT_TRUE(stillCurrent(s, r));
    s.resetOnLinkLoss(); // a link loss while a slider's change handler let events run
    EXPECT_FALSE(stillCurrent(s, r));
}

TEST(Receive, AnAppliedFrameAllowsOneParameterFrame)
{
    struct Case
    {
        const char *what;
        bool applied;      // the caller applied the frame whole
        bool blockWaiting; // a newer block waits
        std::optional<std::chrono::nanoseconds> lastLeft;
        std::optional<int> sent;
        bool waits;
    };
    const Case cases[] = {
        {"applied", true, false, std::nullopt, 3, false},
        {"not applied (stale)", false, false, std::nullopt, std::nullopt, false},
        {"a newer block decides", true, true, std::nullopt, std::nullopt, false},
        {"too soon after the last", true, false, 1s - kParameterSpacing / 2, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkState s = identifiedBy(6);
        s.PendingWrite[9] = true;
        s.PendingWrite[3] = true;
        s.lastParameterAt = c.lastLeft;
        const Received r = receiveBytes(liveFrame(6), s);
        ASSERT_EQ(r.kind, Kind::Live);
        applyWithoutControls(s, r);
        PacingStep step;
        if (c.applied)
            step = frameApplied(s, 1s, c.blockWaiting);
        else
            step = paceParameters(s, 1s, c.blockWaiting); // what the pace timer would ask
        EXPECT_EQ(step.send ? std::optional<int>(step.send->position) : std::nullopt, c.sent);
        EXPECT_EQ(step.askAgainAt.has_value(), c.waits);
        // Nothing leaves until the port took it.
        EXPECT_TRUE(s.PendingWrite[3]);
        if (step.send) {
            parameterLeft(s, step.send->position, 1s);
            EXPECT_FALSE(s.PendingWrite[3]);
            EXPECT_TRUE(s.PendingWrite[9]);
            // One per applied frame: the next position waits for the next one.
            EXPECT_FALSE(paceParameters(s, 1s + kParameterSpacing, false).send);
        }
    }
}
