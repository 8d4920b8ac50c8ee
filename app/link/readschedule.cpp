#include "link/readschedule.h"

#include <utility>

void ReadSchedule::restart(Time now)
{
    // What was learnt of the feed stays: after a pause it is the same unit on the same line,
    // and the judgements run out within a second anyway.
    m_lastRead = now;
    m_probing = false;
    m_trickles = 0;
}

ReadSchedule::Step ReadSchedule::afterWatchedRead(Time now, int got, int waiting)
{
    if (got <= 0)
        return {}; // woken for nothing (someone else took the input): nothing learnt
    const Duration elapsed = now - m_lastRead;
    m_lastRead = now;
    m_probing = false;
    if (fasterThanTheLine(got, elapsed)) {
        sawBursts(now);
        return {};
    }
    // A piece of several bytes may be an adapter's burst or bytes that waited while the
    // program was busy: it says nothing of how the next ones come.
    m_trickles = got <= kTrickleBytes ? m_trickles + 1 : 0;
    if (burstsSeen(now))
        return {};
    if (lineRateSeen(now))
        return sleepUntilNearlyWhole(waiting);
    // Only bytes that keep coming a few at a time are worth a look: an adapter hands over a
    // few bytes now and then too, at the end of a frame.
    if (m_trickles < kTricklesBeforeALook ||
        bytesStillNeeded(waiting) <= kWatchAheadBytes + kProbeBytes)
        return {};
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
        sawBursts(now);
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

void ReadSchedule::sawBursts(Time now)
{
    m_burstsUntil = now + kJudgementHolds;
    m_lineRateUntil = Time{0};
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
