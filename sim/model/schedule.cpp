#include "model/schedule.h"

#include <algorithm>

namespace ecusim {

void ByteQueue::pushJoined(double dueMs, std::uint8_t byte)
{
    if (!m_chunks.empty() && m_chunks.back().dueMs == dueMs)
        m_chunks.back().bytes.push_back(byte);
    else
        m_chunks.push_back({dueMs, {byte}});
}

Chunk *ByteQueue::due(double nowMs)
{
    if (m_chunks.empty() || m_chunks.front().dueMs > nowMs)
        return nullptr;
    return &m_chunks.front();
}

void ByteQueue::sent(double nowMs)
{
    if (m_chunks.empty())
        return;
    const double late = nowMs - m_chunks.front().dueMs;
    m_chunks.pop_front();
    if (late > kSlackMs)
        for (Chunk &rest : m_chunks)
            rest.dueMs += late;
}

bool Schedule::frameDue(double nowMs) const
{
    const bool lineFree = m_outgoing.empty() || (usb() && nowMs >= m_lineFreeMs);
    return lineFree && nowMs >= m_nextFrameMs;
}

bool Schedule::skipWhileDown(double nowMs)
{
    if (!m_streamer.lineDown(nowMs))
        return false;
    m_nextFrameMs = m_streamer.downUntil();
    return true;
}

double Schedule::frameStart(double nowMs) const
{
    return std::max(nowMs, m_nextFrameMs);
}

void Schedule::queueFrame(std::span<const std::uint8_t> bytes, double nowMs, bool peerOpen)
{
    const StreamPlan &plan = m_streamer.plan();
    const double start = frameStart(nowMs);
    // A frame a little late keeps the grid; one that missed it by more than a period starts a
    // new grid, so the frames after it do not rush to catch up.
    const double tolerance = std::max<double>(plan.periodMs, m_streamer.lineTime(32));
    const double grid = nowMs - m_nextFrameMs < tolerance ? m_nextFrameMs : nowMs;
    if (plan.wholeFrames) {
        m_outgoing.push({start, {bytes.begin(), bytes.end()}});
    } else {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const double sent = start + (plan.pacing ? static_cast<double>(i) * kByteMs : 0.0);
            // An adapter hands a byte over once it has crossed the line, at its next latency
            // tick; bytes handed over together leave in one write.
            if (usb())
                m_outgoing.pushJoined(m_streamer.handOverTime(sent + kByteMs), bytes[i]);
            else
                m_outgoing.push({sent, {bytes[i]}});
        }
    }
    m_lineFreeMs = start + m_streamer.lineTime(bytes.size());
    m_nextFrameMs = m_streamer.nextStart(grid, bytes.size());
    if (!peerOpen)
        m_nextFrameMs =
            std::max(m_nextFrameMs, start + static_cast<double>(bytes.size()) * kByteMs);
}

double Schedule::wake(double nowMs, bool streaming, bool waitingForReader, bool waitWritable) const
{
    double wake = kNever;
    if (!waitWritable)
        wake = m_outgoing.nextDueMs();
    if (streaming && m_outgoing.empty())
        wake = std::min(wake, waitingForReader ? nowMs + kReaderRecheckMs : m_nextFrameMs);
    else if (streaming && usb())
        wake = std::min(wake, std::max(m_nextFrameMs, m_lineFreeMs));
    return wake;
}

} // namespace ecusim
