/*
 * Tracks the link's phase from the events the window reports, measures the accepted frame rate and
 * says when an automatic reconnect try is due. LinkMonitor keeps a LinkStatus alongside private
 * flags for frames heard since Connect, for whether the last loss ended a working link, and for
 * the port and device of the running try. Most frame events pass through heard. heard restarts
 * rate timing after silence and, while reconnecting, turns a try's first frames into a fresh
 * Connecting status. FrameRate keeps the times of the last second, and frameAccepted publishes its
 * count at most once per window.
 */
#include "logic/linkmonitor.h"

#include "protocol/models.h"

#include <algorithm>
#include <utility>

namespace logic {

void FrameRate::frame(std::int64_t ms)
{
    // A clock set back: the times after it belong to no second that will come again.
    while (!m_times.empty() && m_times.back() > ms)
        m_times.pop_back();
    m_times.push_back(ms);
    // The deque is never empty here, since ms was just pushed. For example, holding 0 and 500, a
    // frame at 1200 drops 0 (0 <= 200) and keeps 500 and 1200.
    while (m_times.front() <= ms - kWindowMs)
        m_times.pop_front();
}

int FrameRate::perSecond(std::int64_t ms) const
{
    // The count is taken against ms rather than the deque's size, because ms may lie after the
    // last frame. At 1700, of 500 and 1200 only 1200 counts.
    return static_cast<int>(std::count_if(m_times.begin(), m_times.end(), [ms](std::int64_t t) {
        return t > ms - kWindowMs && t <= ms;
    }));
}

std::string unitName(std::uint8_t modelByte)
{
    constexpr std::string_view kModelLinePrefix = "Model: ";
    const auto model = protocol::modelByByte(modelByte);
    if (!model)
        return {};
    std::string_view name = model->modelLine;
    // A line without the prefix is returned whole.
    if (name.substr(0, kModelLinePrefix.size()) == kModelLinePrefix)
        name.remove_prefix(kModelLinePrefix.size());
    return std::string(name);
}

void LinkMonitor::setReconnect(bool on)
{
    m_reconnect = on;
    // Turning the option off ends a running reconnect and zeroes the tries. Turning it on resumes
    // tries only after a loss of a link that had brought frames.
    if (!on) {
        m_status.reconnecting = false;
        m_status.reconnectTries = 0;
    } else if (m_status.phase == LinkPhase::Lost && m_lostLinkHadFrames) {
        m_status.reconnecting = true;
    }
}

void LinkMonitor::connecting(int port, std::string device, std::int64_t now, bool automatic)
{
    m_heard = false;
    m_rate.clear();
    // Heard and rate are reset on every connect. An automatic try during reconnecting keeps the
    // loss status and only stores the port and device, for heard to use.
    if (automatic && m_status.reconnecting) {
        m_tryPort = port;
        m_tryDevice = std::move(device);
        return;
    }
    // The technician took over: whatever comes of it is the new state.
    LinkStatus next;
    next.phase = LinkPhase::Connecting;
    next.since = now;
    next.port = port;
    next.device = std::move(device);
    m_status = std::move(next);
    // A manual Connect replaces the whole status, which ends reconnecting and zeroes tries.
    // Clearing the flag keeps setReconnect(true) from starting tries again.
    m_lostLinkHadFrames = false;
}

void LinkMonitor::connectFailed(std::string description, std::int64_t now, bool automatic)
{
    m_heard = false;
    if (automatic && m_status.reconnecting)
        return;
    LinkStatus next;
    next.phase = LinkPhase::ConnectFailed;
    next.since = now;
    // The failure status keeps only the port from before; the device is cleared.
    next.port = m_status.port;
    next.failure = std::move(description);
    m_status = std::move(next);
    m_lostLinkHadFrames = false;
}

void LinkMonitor::heard(std::int64_t now)
{
    // The first frame after silence schedules the first published rate one window later, so the
    // first figure covers a full second.
    if (!m_heard)
        m_nextRateAt = now + FrameRate::kWindowMs;
    m_heard = true;
    // reconnecting is false in the new status, so later frames do not repeat this. A late frame
    // also turns NoAnswer back into Connecting.
    if (m_status.reconnecting) {
        // A try brought the frames back.
        LinkStatus next;
        next.phase = LinkPhase::Connecting;
        next.since = now;
        next.port = m_tryPort;
        next.device = std::move(m_tryDevice);
        m_status = std::move(next);
        m_lostLinkHadFrames = false;
    } else if (m_status.phase == LinkPhase::NoAnswer) {
        m_status.phase = LinkPhase::Connecting;
        m_status.since = now;
    }
}

void LinkMonitor::frameAccepted(std::int64_t now)
{
    heard(now);
    // m_nextRateAt minus a window is when measuring began. For example, if it began at 5000, a
    // frame at 4000 restarts it with the next figure due at 5000.
    if (now < m_nextRateAt - FrameRate::kWindowMs) {
        // The clock was set back: measure afresh.
        m_rate.clear();
        m_nextRateAt = now + FrameRate::kWindowMs;
    }
    m_rate.frame(now);
    // The rate is published only while Connected. Frames counted in other phases still fill the
    // window.
    if (m_status.phase == LinkPhase::Connected && now >= m_nextRateAt) {
        m_status.framesPerSecond = m_rate.perSecond(now);
        m_nextRateAt = now + FrameRate::kWindowMs;
    }
}

void LinkMonitor::unitIdentified(std::uint8_t modelByte, std::int64_t now)
{
    heard(now);
    // The phase and since are set again on every call.
    m_status.phase = LinkPhase::Connected;
    m_status.since = now;
    m_status.unit = unitName(modelByte);
}

void LinkMonitor::unitNotIdentified(std::uint8_t modelByte, std::int64_t now)
{
    heard(now);
    // Repeated frames with the same unknown byte keep the first since; a different byte restarts
    // it.
    if (m_status.phase == LinkPhase::UnknownUnit && m_status.modelByte == modelByte)
        return;
    m_status.phase = LinkPhase::UnknownUnit;
    m_status.since = now;
    m_status.modelByte = modelByte;
    m_status.framesPerSecond.reset();
}

void LinkMonitor::answerTimeUp(std::int64_t now)
{
    // A frame after this point returns the phase to Connecting through heard.
    if (m_status.phase != LinkPhase::Connecting || m_heard)
        return;
    m_status.phase = LinkPhase::NoAnswer;
    m_status.since = now;
}

void LinkMonitor::linkLost(LossCause cause, std::int64_t now)
{
    const bool hadFrames = m_heard;
    m_heard = false;
    m_rate.clear();
    if (m_status.reconnecting)
        return; // a try that brought nothing: the loss that started the tries still stands
    // A reply timeout before any frame on a fresh connection counts as no answer, not as a loss.
    // since keeps the start of the first NoAnswer.
    const bool neverAnswered =
        !hadFrames && cause == LossCause::ReplyTimeout &&
        (m_status.phase == LinkPhase::Connecting || m_status.phase == LinkPhase::NoAnswer);
    if (neverAnswered) {
        if (m_status.phase != LinkPhase::NoAnswer)
            m_status.since = now;
        m_status.phase = LinkPhase::NoAnswer;
        m_status.writeSentAt.reset();
        m_lostLinkHadFrames = false;
        return;
    }
    LinkStatus next;
    next.phase = cause == LossCause::Disconnected ? LinkPhase::Disconnected : LinkPhase::Lost;
    next.since = now;
    next.port = m_status.port;
    next.device = m_status.device;
    next.cause = cause;
    m_status = std::move(next);
    // A link the technician ended is not one to take up again by itself.
    m_lostLinkHadFrames = hadFrames && cause != LossCause::Disconnected;
    // Reconnecting starts here only with the option on. Otherwise the flag lets setReconnect start
    // it later.
    m_status.reconnecting = m_reconnect && m_lostLinkHadFrames;
}

void LinkMonitor::writeSent(std::int64_t now)
{
    m_status.writeSentAt = now;
}

bool LinkMonitor::reconnectDue()
{
    if (!m_status.reconnecting)
        return false;
    // Each due interval counts as one more try in the status.
    ++m_status.reconnectTries;
    return true;
}

} // namespace logic
