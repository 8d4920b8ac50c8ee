/*
 * Drives a Schedule and a Streamer on a simulated clock, the way the program's loop would, and
 * checks when frames start and when bytes leave the line. drive() queues a frame whenever one is
 * due and the line is up, then writes every chunk the schedule has due, then jumps the clock to
 * the schedule's wake-up. Each frame start and each write goes into a Timeline. The table test
 * compares the first few starts and writes with times built from kByteMs. The second test probes
 * wake() and frameDue() directly on idle, busy and adapter-delayed schedules.
 */
#include "model/ecu.h"
#include "model/schedule.h"
#include "model/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

using namespace ecusim;

namespace {

// A 32-byte frame's time on the line, about 33.3 ms. With a period of 0, each next frame starts
// one of these after the last, as the back-to-back case expects.
constexpr double kFrameLineMs = 32 * kByteMs;

// One write the loop made: the simulated time, and the size of the chunk it took.
struct Write
{
    double atMs;
    std::size_t bytes;
};

// What a run produced, in the order it happened: every frame's start and every write.
struct Timeline
{
    std::vector<double> frameStarts;
    std::vector<Write> writes;
};

// The program's loop on a simulated clock: a frame when one is due, every write that is due,
// then sleep until the schedule's wake-up. Once, the wake-up at or after `holdUpAtMs` comes
// `holdUpForMs` late, as on a busy machine.
Timeline drive(const StreamPlan &plan, double untilMs, bool peerOpen = true,
               double holdUpAtMs = kNever, double holdUpForMs = 0)
{
    // A default unit supplies the frames. The whole-frame cases expect 32-byte writes, so its live
    // frames are 32 bytes long.
    const Ecu ecu(UnitConfig{});
    Streamer streamer(plan);
    Schedule schedule(streamer);
    // Connecting at 0 makes the first frame due at once. Unconnected, wake() reports kNever, as
    // the second test shows.
    schedule.connected(0);
    Timeline run;
    double now = 0;
    bool heldUp = false;
    int idleTurns = 0;
    std::size_t lastDone = 0;
    while (now < untilMs) {
        // skipWhileDown passes over frames that fall while the line is down. The start recorded is
        // frameStart(now), not now itself, so late turns can still keep the grid.
        if (schedule.frameDue(now) && !schedule.skipWhileDown(now)) {
            const double start = schedule.frameStart(now);
            // The streamer builds the frame for that start. Its bytes are queued as of now, and
            // peerOpen tells the schedule whether anyone reads the other end.
            const Transmission t = streamer.next(ecu, LiveValues{}, start);
            run.frameStarts.push_back(start);
            schedule.queueFrame(t.bytes, now, peerOpen);
        }
        // Drains every chunk due at this instant and stamps each write with now. Two bytes that
        // fell due during a hold-up therefore leave in the same turn, as the 1.5 ms case expects.
        while (Chunk *c = schedule.bytes().due(now)) {
            run.writes.push_back({now, c->bytes.size()});
            schedule.bytes().sent(now);
        }
        // Events so far; a turn that adds none and does not move the clock counts as idle.
        const std::size_t done = run.frameStarts.size() + run.writes.size();
        // A wake-up already past (a frame overdue behind a busy line) is a turn at once; two
        // such turns that move nothing are a spin.
        double wake = std::max(now, schedule.wake(now, true, false, false));
        // The counter drops back to 0 as soon as the clock moves or anything happens, so only
        // consecutive idle turns add up. The second one in a row fails the run.
        idleTurns = wake == now && done == lastDone ? idleTurns + 1 : 0;
        lastDone = done;
        if (idleTurns > 1) {
            ADD_FAILURE() << "the loop spins at " << now;
            break;
        }
        // The hold-up applies once only, to the first wake-up at or after holdUpAtMs. Everything
        // after it is scheduled from the late clock.
        if (!heldUp && wake >= holdUpAtMs) {
            heldUp = true;
            wake += holdUpForMs;
        }
        now = wake;
    }
    return run;
}

// Builds a plan from the period, pacing, whole-frame writes and adapter latency, and leaves the
// other fields at their defaults.
StreamPlan plan(int periodMs, bool pacing = true, bool wholeFrames = false, int usbLatencyMs = 0)
{
    StreamPlan p;
    p.periodMs = periodMs;
    p.pacing = pacing;
    p.wholeFrames = wholeFrames;
    p.usbLatencyMs = usbLatencyMs;
    return p;
}

} // namespace

TEST(Schedule, BytesAndFramesLeaveAtTheirTimes)
{
    // The line goes down for 100 ms once one frame has gone. So the second frame starts one
    // frame's line time plus 100 ms after the first.
    StreamPlan downAfterOne = plan(40);
    downAfterOne.silentAfter = 1;
    downAfterOne.silentForMs = 100;
    struct Case
    {
        const char *name;
        StreamPlan plan;
        bool peerOpen;
        double holdUpAtMs;
        double holdUpForMs;
        std::vector<double> frameStarts; // the first few
        std::vector<Write> writes;       // the first few
    };
    // With pacing and a 40 ms period, a 32-byte frame (about 33.3 ms) fits inside each period, so
    // frames start at 0, 40 and 80. An empty write list checks frame starts only.
    const Case cases[] = {
        {"each byte at its line time, frames on a 40 ms grid",
         plan(40),
         true,
         kNever,
         0,
         {0, 40, 80},
         {{0, 1}, {kByteMs, 1}, {2 * kByteMs, 1}}},
        {"back to back: the next frame once the last byte has crossed",
         plan(0),
         true,
         kNever,
         0,
         {0, kFrameLineMs, 2 * kFrameLineMs},
         {{0, 1}}},
        {"whole frames: one write each",
         plan(40, true, true),
         true,
         kNever,
         0,
         {0, 40, 80},
         {{0, 32}, {40, 32}, {80, 32}}},
        // 15 bytes have crossed by 16 ms, 30 by 32 ms; the frame's last 2 wait for the tick at
        // 48 ms, where the next frame's first 7 (started at 40 ms, the line being free) join
        // them in one write.
        {"behind an adapter: bursts at its latency ticks, across frames",
         plan(40, true, false, 16),
         true,
         kNever,
         0,
         {0, 40, 80},
         {{16, 15}, {32, 15}, {48, 9}, {64, 16}}},
        {"held up 1.5 ms on byte 4: bytes 4 and 5 leave together, the rest on time",
         plan(40),
         true,
         4 * kByteMs,
         1.5,
         {0, 40},
         {{0, 1},
          {kByteMs, 1},
          {2 * kByteMs, 1},
          {3 * kByteMs, 1},
          {4 * kByteMs + 1.5, 1},
          {4 * kByteMs + 1.5, 1},
          {6 * kByteMs, 1}}},
        {"held up 5 ms on byte 4: the rest of the frame moves with it",
         plan(40),
         true,
         4 * kByteMs,
         5,
         {0, 40},
         {{0, 1},
          {kByteMs, 1},
          {2 * kByteMs, 1},
          {3 * kByteMs, 1},
          {4 * kByteMs + 5, 1},
          {5 * kByteMs + 5, 1},
          {6 * kByteMs + 5, 1}}},
        // The third frame waits for the second's last byte, then keeps the grid.
        {"a frame 10 ms late keeps the grid",
         plan(40),
         true,
         40,
         10,
         {0, 50, 50 + 31 * kByteMs, 120},
         {}},
        {"a frame later than a period starts a new grid",
         plan(40),
         true,
         40,
         100,
         {0, 140, 180},
         {}},
        {"nobody listens and nothing paces: a line's time between frames all the same",
         plan(0, false, true),
         false,
         kNever,
         0,
         {0, kFrameLineMs, 2 * kFrameLineMs},
         {{0, 32}, {kFrameLineMs, 32}}},
        {"the line down for 100 ms after the first frame",
         downAfterOne,
         true,
         kNever,
         0,
         {0, kFrameLineMs + 100},
         {}},
    };
    // 300 simulated ms covers every listed frame and write. Only the first few events are
    // compared, so later ones may be anything.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Timeline run = drive(c.plan, 300, c.peerOpen, c.holdUpAtMs, c.holdUpForMs);
        // ASSERT rather than EXPECT, so the index loop below never reads past a run that came out
        // short.
        ASSERT_GE(run.frameStarts.size(), c.frameStarts.size());
        for (std::size_t i = 0; i < c.frameStarts.size(); ++i)
            EXPECT_NEAR(run.frameStarts[i], c.frameStarts[i], 1e-9) << "frame " << i;
        ASSERT_GE(run.writes.size(), c.writes.size());
        for (std::size_t i = 0; i < c.writes.size(); ++i) {
            // The 1e-9 tolerance absorbs rounding in sums of kByteMs.
            EXPECT_NEAR(run.writes[i].atMs, c.writes[i].atMs, 1e-9) << "write " << i;
            EXPECT_EQ(run.writes[i].bytes, c.writes[i].bytes) << "write " << i;
        }
    }
}

TEST(Schedule, WakesForTheNextByteFrameOrReader)
{
    Streamer paced(plan(40));
    Schedule idle(paced);
    EXPECT_EQ(idle.wake(0, true, false, false), kNever) << "not connected: nothing is due";
    idle.connected(5);
    EXPECT_EQ(idle.wake(0, true, false, false), 5);
    EXPECT_EQ(idle.wake(0, false, false, false), kNever) << "not streaming";
    // With the reader behind, the schedule rechecks after kReaderRecheckMs instead of waiting for
    // a byte.
    EXPECT_EQ(idle.wake(8, true, true, false), 8 + kReaderRecheckMs) << "the reader is behind";

    Schedule busy(paced);
    busy.connected(0);
    const std::vector<std::uint8_t> frame(32, 0x55);
    // 32 bytes queued at 0, none ever marked sent, so the line stays busy for the rest of this
    // schedule's checks.
    busy.queueFrame(frame, 0, true);
    EXPECT_EQ(busy.wake(0, true, false, false), 0) << "the first byte";
    EXPECT_EQ(busy.wake(0, true, false, true), kNever) << "the line takes nothing for now";
    // The period has run out at 40, but no queued byte was ever sent, so the line is still held
    // and no frame is due.
    EXPECT_FALSE(busy.frameDue(40)) << "the line is still busy";

    Streamer usb(plan(40, true, false, 16));
    Schedule adapter(usb);
    adapter.connected(0);
    adapter.queueFrame(frame, 0, true);
    // Compare busy above: the same blocked line gives 40 here instead of kNever, because the bytes
    // are held back by the 16 ms latency rather than by the line.
    EXPECT_EQ(adapter.wake(0, true, false, true), 40)
        << "behind an adapter, the next frame while bytes wait for the latency tick";
    EXPECT_FALSE(adapter.frameDue(39));
    // At 39 the 40 ms period has not run out yet; at 40 it has.
    EXPECT_TRUE(adapter.frameDue(40)) << "the line is free though the adapter holds bytes back";
}
