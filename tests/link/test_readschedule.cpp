// When the serial port reads: the schedule against the feeds a unit can give, on a simulated
// clock. Each feed is played to a port that follows the schedule (watching the descriptor, or
// sleeping on a timer that fires up to a millisecond late, as Qt's does); the test counts the
// port's wake-ups and how long each whole block waited for it.

#include "link/readschedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <vector>

void PrintTo(const ReadSchedule::Step &step, std::ostream *os)
{
    if (step.watch)
        *os << "watch";
    else
        *os << "sleep " << step.sleep.count() << " us";
}

namespace {

using Duration = ReadSchedule::Duration;
using Time = ReadSchedule::Time;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int kBlock = 32;
constexpr Duration kByte = ReadSchedule::kByteTime;
// How long the system takes to wake a watcher once bytes come.
constexpr Duration kWakeLatency{30};

// Bytes reaching the port's descriptor: `count` of them at `at`.
struct Delivery
{
    Time at;
    int count;
};

// The unit writes each byte as the line carries it, frame start to frame start `period`.
std::deque<Delivery> perByte(int frames, Duration period)
{
    std::deque<Delivery> out;
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < kBlock; ++i)
            out.push_back({Time{0} + f * period + (i + 1) * kByte, 1});
    return out;
}

// The unit writes each frame at once.
std::deque<Delivery> wholeFrames(int frames, Duration period)
{
    std::deque<Delivery> out;
    for (int f = 0; f < frames; ++f)
        out.push_back({Time{0} + f * period + kBlock * kByte, kBlock});
    return out;
}

// A USB adapter: the bytes cross the line at its rate and are handed over at each tick of the
// adapter's latency timer.
std::deque<Delivery> usbLike(int frames, Duration period, Duration latency)
{
    std::deque<Delivery> out;
    for (const Delivery &d : perByte(frames, period)) {
        const Time tick = Time{0} + ((d.at - Time{0} + latency - Duration{1}) / latency) * latency;
        if (!out.empty() && out.back().at == tick)
            ++out.back().count;
        else
            out.push_back({tick, 1});
    }
    return out;
}

struct Outcome
{
    int blocks = 0;
    int reads = 0;
    Duration longestWait{0}; // a whole block waiting for the read that takes it
    Time end{0};
};

// Plays a feed to a port that follows the schedule. `readerPaced`: the unit sends the next
// frame, byte by byte as fast as it can, only once the port has read the last one (the soak's
// simulator); `frames` frames in all.
Outcome play(std::deque<Delivery> feed, bool readerPaced = false, int frames = 0)
{
    ReadSchedule schedule(kBlock);
    std::minstd_rand lateness(7);
    Outcome o;
    Time now{0};
    schedule.restart(now);
    bool watching = true;
    Time timerAt{0};
    int queued = 0;               // in the terminal, unread
    int buffered = 0;             // read, not yet a whole block
    int arrived = 0;              // bytes delivered so far
    std::deque<Time> completions; // when each block became whole in the terminal
    int sentFrames = 0;

    const auto sendFrame = [&](Time from) {
        for (int i = 0; i < kBlock; ++i)
            feed.push_back({from + Duration{100 + 2 * i}, 1});
        ++sentFrames;
    };
    if (readerPaced)
        sendFrame(now);

    while (!feed.empty() || queued > 0) {
        // The next wake-up: the timer, or the first delivery once watching.
        Time wake;
        if (watching) {
            if (queued > 0)
                wake = now;
            else
                wake = feed.front().at + kWakeLatency;
        } else {
            wake = timerAt;
        }
        now = std::max(now, wake);
        // Everything delivered by now is in the terminal.
        while (!feed.empty() && feed.front().at <= now) {
            for (int i = 0; i < feed.front().count; ++i) {
                ++arrived;
                if (arrived % kBlock == 0)
                    completions.push_back(feed.front().at);
            }
            queued += feed.front().count;
            feed.pop_front();
        }
        if (watching && queued == 0)
            continue; // woke for bytes still on their way
        const int got = queued;
        queued = 0;
        ++o.reads;
        buffered += got;
        const int waiting = buffered;
        while (buffered >= kBlock) {
            buffered -= kBlock;
            ++o.blocks;
            o.longestWait = std::max(o.longestWait, now - completions.front());
            completions.pop_front();
        }
        if (readerPaced && feed.empty() && sentFrames < frames)
            sendFrame(now);
        const ReadSchedule::Step step = watching ? schedule.afterWatchedRead(now, got, waiting)
                                                 : schedule.afterSleep(now, got, waiting);
        watching = step.watch;
        if (!watching) {
            // Whole milliseconds, rounded down, and up to a millisecond late.
            const auto ms = std::max(milliseconds(1), std::chrono::floor<milliseconds>(step.sleep));
            timerAt = now + ms + Duration{static_cast<int>(lateness() % 1000)};
        }
    }
    o.end = now;
    return o;
}

TEST(ReadSchedule, EveryFeedIsReadAsSoonAsABlockIsWholeWithFewWakeUps)
{
    struct Case
    {
        std::string feed;
        std::deque<Delivery> deliveries;
        double maxReadsPerBlock;
    };
    const Duration lineFrame = kBlock * kByte;
    const Case cases[] = {
        // Per byte: 32 wake-ups a block when watched all the time.
        {"per byte, back to back", perByte(300, lineFrame), 4.5},
        {"per byte, 40 ms apart", perByte(300, milliseconds(40)), 5.0},
        {"per byte, 100 ms apart", perByte(100, milliseconds(100)), 6.5},
        {"whole frames, 33 ms apart", wholeFrames(300, milliseconds(33)), 1.0},
        {"USB adapter, 16 ms latency", usbLike(300, lineFrame, milliseconds(16)), 2.5},
        {"USB adapter, 16 ms latency, 40 ms apart",
         usbLike(300, milliseconds(40), milliseconds(16)), 3.0},
        {"USB adapter, 4 ms latency, 40 ms apart", usbLike(300, milliseconds(40), milliseconds(4)),
         10.0},
        {"USB adapter, 1 ms latency", usbLike(300, milliseconds(40), milliseconds(1)), 6.0},
    };
    for (const Case &c : cases) {
        int bytes = 0;
        for (const Delivery &d : c.deliveries)
            bytes += d.count;
        const Outcome o = play(c.deliveries);
        EXPECT_EQ(o.blocks, bytes / kBlock) << c.feed;
        // Never later than the wake-up itself: the port watches again before the last byte.
        EXPECT_LE(o.longestWait, kWakeLatency) << c.feed;
        EXPECT_LE(o.reads, c.maxReadsPerBlock * o.blocks)
            << c.feed << ": " << o.reads << " reads for " << o.blocks << " blocks";
    }
}

TEST(ReadSchedule, AUnitThatWaitsForTheReaderIsNeverKeptWaiting)
{
    // The soak's simulator: the next frame only once the port has read the last, its bytes as
    // fast as it writes. Sleeping would hold every frame back by a block's line time; the
    // schedule must keep up with the unit instead.
    const Outcome o = play({}, true, 2000);
    EXPECT_EQ(o.blocks, 2000);
    EXPECT_LE(o.longestWait, kWakeLatency);
    // About 0.2 ms a frame when watched; a sleep per frame would take over 30 ms each.
    EXPECT_LT(o.end, Time{milliseconds(2000)}) << "simulated end at " << o.end.count() << " us";
}

TEST(ReadSchedule, JudgementsOfTheFeed)
{
    struct Read
    {
        int afterUs; // since the read before
        int got;
        bool afterSleep = false;
    };
    // Reads of a trickle a byte at a time, as the line brings them.
    const Read byte{1042, 1};
    const auto look = [](int got) { return Read{2084, got, true}; };
    struct Case
    {
        const char *what;
        std::vector<Read> reads;
        bool lineRate;
        bool bursts;
    };
    const Case cases[] = {
        {"nothing yet", {}, false, false},
        {"a trickle, then a look that finds the line's pace",
         {byte, byte, byte, look(2)},
         true,
         false},
        {"a trickle, then a look that finds a whole block",
         {byte, byte, byte, look(28)},
         false,
         true},
        {"a held-up sender's few late bytes are no burst",
         {byte, byte, byte, look(7)},
         true,
         false},
        {"a trickle, then a look that finds nothing", {byte, byte, byte, look(0)}, false, false},
        {"an adapter's pieces, a few bytes now and then, are never a trickle",
         {{16000, 15}, {16000, 2}, {16000, 15}, {16000, 1}, {16000, 15}},
         false,
         false},
        {"more at once than the line carries is a burst", {{1000, 12}}, false, true},
        {"a burst ends what a look had found",
         {byte, byte, byte, look(2), {1000, 12}},
         false,
         true},
    };
    for (const Case &c : cases) {
        ReadSchedule s(kBlock);
        Time now{milliseconds(5)};
        s.restart(now);
        int waiting = 0;
        for (const Read &r : c.reads) {
            now += Duration{r.afterUs};
            waiting += r.got;
            if (r.afterSleep)
                s.afterSleep(now, r.got, waiting);
            else
                s.afterWatchedRead(now, r.got, waiting);
        }
        EXPECT_EQ(s.lineRateSeen(now), c.lineRate) << c.what;
        EXPECT_EQ(s.burstsSeen(now), c.bursts) << c.what;
        // Every judgement runs out, so a feed that changes is judged anew.
        EXPECT_FALSE(s.lineRateSeen(now + ReadSchedule::kJudgementHolds)) << c.what;
        EXPECT_FALSE(s.burstsSeen(now + ReadSchedule::kJudgementHolds)) << c.what;
    }
}

TEST(ReadSchedule, SleepsEndBeforeTheBlockCanBeWhole)
{
    // With the line's pace known, after a read leaving `waiting` bytes: watch, or sleep so long.
    struct Case
    {
        int waiting;
        ReadSchedule::Step expected;
    };
    const Case cases[] = {
        {0, {false, 29 * kByte}},  {1, {false, 28 * kByte}},  {28, {false, 1 * kByte}},
        {29, {true, Duration{0}}}, {31, {true, Duration{0}}}, {32, {false, 29 * kByte}},
        {45, {false, 16 * kByte}}, // a block and 13 bytes: the next block needs 19
    };
    for (const Case &c : cases) {
        ReadSchedule s(kBlock);
        Time now{milliseconds(5)};
        s.restart(now);
        for (int waiting = 1; waiting <= 3; ++waiting)
            s.afterWatchedRead(now += kByte, 1, waiting);
        s.afterSleep(now += milliseconds(2), 2, 5); // the look: the line's pace
        ASSERT_TRUE(s.lineRateSeen(now));
        EXPECT_EQ(s.afterWatchedRead(now += kByte, 1, c.waiting), c.expected)
            << c.waiting << " waiting";
    }
}

} // namespace
