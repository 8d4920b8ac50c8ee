#include "link/readschedule.h"

#include <utility>

void ReadSchedule::restart(Time now)
{
    // What was learnt of the feed stays: after a pause it is the same unit on the same line,
    // and the judgements run out within a second anyway.
    m_lastRead = now;
    m_probing = false;
}

ReadSchedule::Step ReadSchedule::afterWatchedRead(Time now, int got, int waiting)
{
    if (got <= 0)
        return {}; // woken for nothing (someone else took the input): nothing learnt
    m_lastRead = now;
    m_probing = false;
    if (got > kTrickleBytes || burstsSeen(now))
        return {}; // a burst costs one wake-up whatever the port does
    if (lineRateSeen(now))
        return sleepUntilNearlyWhole(waiting);
    if (bytesStillNeeded(waiting) <= kWatchAheadBytes + kProbeBytes)
        return {}; // nearly whole: not worth a look
    // A trickle of unknown speed: look again shortly, and judge by what came meanwhile.
    m_probing = true;
    return {false, kProbeBytes * kByteTime};
}

ReadSchedule::Step ReadSchedule::afterSleep(Time now, int got, int waiting)
{
    const Duration elapsed = now - m_lastRead;
    const bool probe = std::exchange(m_probing, false);
    // Nothing waited at this moment, whatever this read found: later bytes came after it.
    m_lastRead = now;
    if (fasterThanTheLine(got, elapsed)) {
        m_burstsUntil = now + kJudgementHolds;
        m_lineRateUntil = Time{0};
        return {};
    }
    if (got <= 0)
        return {}; // the line is quiet (between frames, or the unit stopped): wait for it
    if (probe)
        m_lineRateUntil = now + kJudgementHolds;
    if (!lineRateSeen(now))
        return {};
    return sleepUntilNearlyWhole(waiting);
}

int ReadSchedule::bytesStillNeeded(int waiting) const
{
    return m_blockSize - waiting % m_blockSize;
}

ReadSchedule::Step ReadSchedule::sleepUntilNearlyWhole(int waiting) const
{
    const int need = bytesStillNeeded(waiting);
    if (need <= kWatchAheadBytes)
        return {};
    return {false, (need - kWatchAheadBytes) * kByteTime};
}

bool ReadSchedule::fasterThanTheLine(int got, Duration elapsed)
{
    return got - kBurstSlackBytes > elapsed / kByteTime;
}
