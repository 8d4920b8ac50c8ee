// Pacing: which parameter frame leaves after an accepted ECU frame, and when.

#include "logic/pacing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace logic;
using namespace std::chrono_literals;

namespace {

LinkState withPending(std::initializer_list<int> positions)
{
    LinkState s;
    s.modelCode = 6;
    for (int p : positions)
        s.PendingWrite[static_cast<std::size_t>(p)] = true;
    return s;
}

} // namespace

TEST(Pacing, TheSpacingIsOneEcuFrameOnTheLine)
{
    // 32 characters of ten bits at 9600 baud.
    EXPECT_EQ(kParameterSpacing, std::chrono::nanoseconds(33'333'333));
}

TEST(Pacing, OneFramePerAcceptedFrameNeverCloserThanTheSpacing)
{
    struct Case
    {
        const char *what;
        std::optional<std::chrono::nanoseconds> lastLeft; // the previous parameter frame
        bool frameAccepted;
        bool blockWaiting;
        std::chrono::nanoseconds now;
        std::optional<int> sent;
        std::optional<std::chrono::nanoseconds> askAgainAt;
    };
    const auto spacing = kParameterSpacing;
    const Case cases[] = {
        {"the first one", std::nullopt, true, false, 5ms, 3, std::nullopt},
        {"no frame accepted since the last", 0ns, false, false, spacing, std::nullopt,
         std::nullopt},
        {"a whole frame later", 0ns, true, false, spacing, 3, std::nullopt},
        {"a frame that came early waits for the spacing", 0ns, true, false, 6ms, std::nullopt,
         spacing},
        {"one nanosecond short", 0ns, true, false, spacing - 1ns, std::nullopt, spacing},
        {"a stale frame with a newer block waiting", std::nullopt, true, true, 1s, std::nullopt,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinkState s = withPending({9, 3});
        s.lastParameterAt = c.lastLeft;
        s.parameterDue = c.frameAccepted;
        const PacingStep step = paceParameters(s, c.now, c.blockWaiting);
        EXPECT_EQ(step.send ? std::optional<int>(step.send->position) : std::nullopt, c.sent);
        EXPECT_EQ(step.askAgainAt, c.askAgainAt);
        // Deciding changes nothing: the flag stays until the port took the frame.
        EXPECT_TRUE(s.PendingWrite[3]);
    }
}

TEST(Pacing, ABacklogAfterAStallReleasesOneFrameAFramePeriod)
{
    // Ten blocks waited after a stall, three writes pending: each block is read at once, and
    // only the newest may pace; then one frame per period.
    LinkState s = withPending({1, 3, 9});
    s.lastParameterAt = 0ns;
    std::vector<std::chrono::nanoseconds> left;
    std::chrono::nanoseconds now = 1s;
    for (int block = 0; block < 10; ++block) {
        frameAccepted(s);
        now += 1ms;
        const PacingStep step = paceParameters(s, now, block < 9);
        if (step.send) {
            parameterLeft(s, step.send->position, now);
            left.push_back(now);
        }
    }
    ASSERT_EQ(left.size(), 1u);
    for (int frame = 0; frame < 6; ++frame) {
        frameAccepted(s);
        now += 20ms; // frames closer than the line allows, as an adapter's bursts deliver them
        PacingStep step = paceParameters(s, now, false);
        if (step.askAgainAt) {
            now = *step.askAgainAt;
            step = paceParameters(s, now, false);
        }
        if (step.send) {
            parameterLeft(s, step.send->position, now);
            left.push_back(now);
        }
    }
    ASSERT_EQ(left.size(), 3u);
    for (std::size_t i = 1; i < left.size(); ++i)
        EXPECT_GE(left[i] - left[i - 1], kParameterSpacing) << i;
    EXPECT_FALSE(nextParameter(s));
}
