// What looks wrong without being refused: a Rated RPM above the Max RPM as the unit reports
// them, and an edit that sends a value far from what the unit reports.

#include "support/logicframes.h"

#include "logic/linkstate.h"
#include "logic/plausibility.h"
#include "logic/receive.h"

#include <gtest/gtest.h>

TEST(Plausibility, RatedAboveMaxIsFoundInTheReportedSpeeds)
{
    // 30,000,000 / 6 / period: a longer period is a lower speed.
    struct Case
    {
        const char *name;
        int modelCode, maxPeriod, ratedPeriod;
        bool inverted;
    };
    const Case cases[] = {
        {"rated below max", 6, 800, 1000, false},       // 6250 and 5000 r/min
        {"rated equal to max", 6, 1000, 1000, false},   // 5000 and 5000
        {"rated above max", 6, 1000, 800, true},        // 5000 and 6250
        {"four cylinders, above", 4, 1500, 1200, true}, // 5000 and 6250
        {"an A/F unit, above", 2, 3000, 2400, true},    {"no max reported", 6, 0, 800, false},
        {"no rated reported", 6, 800, 0, false},        {"no unit", 0, 1000, 800, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameBuilder frame(6);
        frame.word(22, 21, c.maxPeriod).word(24, 23, c.ratedPeriod);
        const auto found = logic::ratedAboveMax(frame.frame(), c.modelCode);
        ASSERT_EQ(found.has_value(), c.inverted);
        if (found) {
            EXPECT_DOUBLE_EQ(found->maxRpm, 30000000.0 / c.modelCode / c.maxPeriod);
            EXPECT_DOUBLE_EQ(found->ratedRpm, 30000000.0 / c.modelCode / c.ratedPeriod);
        }
    }
}

TEST(Plausibility, AValueIsFarWhenMoreThanHalfTheRangeFromTheReportedOne)
{
    LinkState state;
    EXPECT_FALSE(logic::farFromReported(state, logic::Editor::AdRpm, 1000, 1000))
        << "nothing reported yet";
    state.reportedSlider[static_cast<std::size_t>(logic::focusSlot(logic::Editor::AdRpm))] = 400;
    struct Case
    {
        int staged, max;
        bool far;
    };
    const Case cases[] = {
        {400, 1000, false}, {900, 1000, false}, {901, 1000, true},
        {0, 1000, false},   {0, 799, true},     {400, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.staged) + " of " + std::to_string(c.max));
        EXPECT_EQ(logic::farFromReported(state, logic::Editor::AdRpm, c.staged, c.max), c.far);
    }
    EXPECT_FALSE(logic::farFromReported(state, logic::Editor::Dwell, 1000, 1000))
        << "another editor's report is not this one's";
}

TEST(Plausibility, TheReceivePathKeepsWhatTheUnitReportsUntilTheUnitIsForgotten)
{
    LinkState state;
    FrameBuilder frame(6);
    frame.word(22, 21, 300).word(24, 23, 400).word(28, 27, 512 + 123);
    const logic::Received r = logic::receive(frame.bytes(), state);
    ASSERT_EQ(r.kind, logic::Received::Kind::Live);
    EXPECT_EQ(
        state.reportedSlider[static_cast<std::size_t>(logic::focusSlot(logic::Editor::AdRpm))],
        123);
    state.forgetUnit();
    EXPECT_FALSE(
        state.reportedSlider[static_cast<std::size_t>(logic::focusSlot(logic::Editor::AdRpm))]);
}
