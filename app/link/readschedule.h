#pragma once

#include "protocol/frames.h"

#include <chrono>

// When the serial port looks at its descriptor.
//
// A terminal wakes whoever waits on it for every piece of input, and a unit on a plain serial
// line delivers its bytes one at a time, about one a millisecond: watching the descriptor all
// the time costs a wake-up per byte, thirty-two per block, for a block the window needs only
// once it is whole. The line's rate says how soon a block can be whole at the earliest, so the
// port may stop watching and read again shortly before then: no byte waits longer for it, since
// the port watches again for the block's last bytes.
//
// That holds only while bytes come as a line carries them. Bytes that come in bursts (an
// adapter handing over what arrived during its latency time, a unit writing whole frames, a
// simulator writing as fast as it is read) are watched for: each burst costs one wake-up, and
// sleeping could hold a whole block back. So the port sleeps only once bytes have kept coming
// one or two at a time and a short look has shown them trickling in at the line's rate; it
// looks again every second, and watches for a second whenever more came than the line can
// carry.
//
// Times are on any steady clock, passed in; nothing here reads a clock.
class ReadSchedule
{
public:
    using Duration = std::chrono::microseconds;
    using Time = std::chrono::microseconds; // since any fixed moment

    // One character on the line.
    static constexpr Duration kByteTime = std::chrono::duration_cast<Duration>(protocol::kByteTime);
    // A read woken by the descriptor that found this many bytes or fewer was woken by a
    // trickle; and so many such reads in a row make a trickle worth a look.
    static constexpr int kTrickleBytes = 2;
    static constexpr int kTricklesBeforeALook = 3;
    // The port watches again this many bytes before a block can be whole: a timer that fires
    // up to two milliseconds late (whole milliseconds, a busy moment) never delays the block.
    static constexpr int kWatchAheadBytes = 3;
    // A short look at how fast bytes come, before the first sleep.
    static constexpr int kProbeBytes = 2;
    // A sender held up for a moment writes a few late bytes at once; a burst is more than the
    // line carries by this many bytes.
    static constexpr int kBurstSlackBytes = 6;
    // How long a judgement of the feed holds.
    static constexpr Duration kJudgementHolds{1'000'000};

    struct Step
    {
        bool watch = true; // watch the descriptor (read as soon as anything comes)
        Duration sleep{0}; // otherwise: stop watching, and read again after this long
        friend bool operator==(const Step &, const Step &) = default;
    };

    explicit ReadSchedule(int blockSize) : m_blockSize(blockSize) {}

    // The port opened: it watches, knowing nothing of the feed yet.
    void restart(Time now);
    // After a read the descriptor woke the port for: `got` bytes came, `waiting` wait now.
    Step afterWatchedRead(Time now, int got, int waiting);
    // After the read at the end of a sleep.
    Step afterSleep(Time now, int got, int waiting);

    // What the port knows of the feed (for tests and diagnostics).
    bool lineRateSeen(Time now) const { return now < m_lineRateUntil; }
    bool burstsSeen(Time now) const { return now < m_burstsUntil; }

private:
    void sawBursts(Time now);
    int bytesStillNeeded(int waiting) const;
    Step sleepUntilNearlyWhole(int waiting) const;
    // More came than the line carries in `elapsed`, beyond a held-up sender's few bytes.
    static bool fasterThanTheLine(int got, Duration elapsed);

    int m_blockSize;
    Time m_lastRead{0};
    bool m_probing = false; // the sleep under way is a short look at the feed
    int m_trickles = 0;     // reads in a row woken by a trickle
    Time m_lineRateUntil{0};
    Time m_burstsUntil{0};
};
