/*
 * Implements the buffering and notification rules every serial backend shares. Bytes handed over
 * by the backend collect in m_in, capped at InBufferSize. Each event code is appended to m_queue,
 * and a single posted dispatchOne call drains that queue one code per event-loop turn, setting
 * m_commEvent before emitting OnComm. Closing the port clears the waiting input and drops queued
 * Receive codes, and dispatchOne checks again before emitting, so a receive notification never
 * reaches a handler without a whole block waiting.
 */
#include "link/mscom.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <algorithm>

MSCom::MSCom(QObject *parent) : QObject(parent) {}

MSCom::~MSCom() = default;

void MSCom::setCommPort(std::int16_t port)
{
    // The range is checked before the open state, so a number outside 1 to 8 fails even while a
    // port is open.
    if (port < kFirstPort || port > kLastPort)
        throw CommError(tr("There is no port %1. Choose a port from %2 to %3.")
                            .arg(port)
                            .arg(kFirstPort)
                            .arg(kLastPort));
    // Setting the same number again while open is accepted; only a change is refused.
    if (m_open && port != m_commPort)
        throw CommError(
            tr("Port %1 is open: close it before choosing another port.").arg(m_commPort));
    m_commPort = port;
}

void MSCom::setPortOpen(bool open)
{
    if (open) {
        if (m_open)
            throw CommError(tr("Port %1 is already open.").arg(m_commPort));
        // m_open is set only after openDevice returns, so a throwing open leaves the port closed.
        openDevice(m_commPort);
        m_in.clear();
        m_open = true;
        return;
    }
    if (!m_open)
        return;
    // Cleared before closeDevice, so bytesArrived calls made during the close are ignored.
    m_open = false;
    m_in.clear();
    // Only Receive codes go; error codes already queued are still delivered.
    std::erase(m_queue, CommEvent::Receive);
    closeDevice();
}

void MSCom::requireOpen(const QString &action) const
{
    if (!m_open)
        throw CommError(tr("Port %1 is closed: cannot %2.").arg(m_commPort).arg(action));
}

bool MSCom::output(const protocol::HostFrame &frame)
{
    requireOpen(QStringLiteral("send"));
    // Example: with 508 bytes still leaving, a 6-byte frame makes 514 > 512, so it is dropped. The
    // default outputBacklog is 0, so only a backend that reports its backlog can hit this.
    if (outputBacklog() + static_cast<qint64>(frame.size()) > OutBufferSize) {
        enqueue(CommEvent::TxFull);
        return false;
    }
    writeDevice(frame);
    // Builds the copy for the capture only when something listens.
    if (isSignalConnected(QMetaMethod::fromSignal(&MSCom::lineSent)))
        emit lineSent(QByteArray(reinterpret_cast<const char *>(frame.data()),
                                 static_cast<qsizetype>(frame.size())));
    return true;
}

std::vector<std::uint8_t> MSCom::input()
{
    requireOpen(QStringLiteral("read"));
    // With 40 bytes waiting, 32 are taken and 8 stay; 8 < RThreshold, so no new notification is
    // queued.
    const auto n = std::min<qsizetype>(m_in.size(), InputLen);
    std::vector<std::uint8_t> block(m_in.cbegin(), m_in.cbegin() + n);
    m_in.remove(0, n);
    // Queues the next notification when another whole block already waits.
    queueReceiveIfDue();
    return block;
}

std::vector<std::uint8_t> MSCom::takeAllInput()
{
    requireOpen(QStringLiteral("read"));
    std::vector<std::uint8_t> all(m_in.cbegin(), m_in.cend());
    // No notification is queued here; one already queued is dropped by dispatchOne, since less
    // than RThreshold now waits.
    m_in.clear();
    return all;
}

std::span<const std::uint8_t> MSCom::waitingInput() const
{
    // The span points into m_in and is invalid after any change to it.
    return {reinterpret_cast<const std::uint8_t *>(m_in.constData()),
            static_cast<std::size_t>(m_in.size())};
}

void MSCom::discardInput(int count)
{
    // A negative count discards nothing; a count above the waiting size discards everything.
    m_in.remove(0, std::clamp<qsizetype>(count, 0, m_in.size()));
}

void MSCom::raiseReceiveAgain()
{
    if (m_open)
        queueReceiveIfDue();
}

void MSCom::bytesArrived(QByteArrayView bytes)
{
    if (!m_open || bytes.empty())
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&MSCom::lineReceived)))
        emit lineReceived(bytes.toByteArray());
    // Example: 1000 bytes waiting and 40 arriving gives room 24; 24 are kept, 16 lost, and
    // RxOverflow is queued.
    const auto room = InBufferSize - m_in.size();
    m_in.append(bytes.first(std::min(room, bytes.size())));
    if (bytes.size() > room)
        enqueue(CommEvent::RxOverflow);
    queueReceiveIfDue();
}

void MSCom::raiseEvent(std::int16_t code)
{
    enqueue(code);
}

void MSCom::deviceLost()
{
    if (!m_open)
        return;
    // The close drops queued Receive codes first, so the DeviceLost code queued after it survives.
    setPortOpen(false);
    enqueue(CommEvent::DeviceLost);
}

void MSCom::queueReceiveIfDue()
{
    // One receive notification in the queue at a time: the next is queued when its handler
    // has taken a block and another full block still waits, or when more bytes arrive.
    if (m_in.size() >= RThreshold &&
        std::find(m_queue.begin(), m_queue.end(), CommEvent::Receive) == m_queue.end())
        enqueue(CommEvent::Receive);
}

void MSCom::enqueue(std::int16_t code)
{
    m_queue.push_back(code);
    scheduleDispatch();
}

void MSCom::scheduleDispatch()
{
    if (m_dispatchPosted || m_queue.empty())
        return;
    m_dispatchPosted = true;
    // Queued, so the handler runs from the event loop and never inside the call that raised the
    // event.
    QMetaObject::invokeMethod(this, &MSCom::dispatchOne, Qt::QueuedConnection);
}

void MSCom::dispatchOne()
{
    // Cleared first so the scheduleDispatch below can post the next turn.
    m_dispatchPosted = false;
    if (m_queue.empty())
        return;
    const std::int16_t code = m_queue.front();
    m_queue.pop_front();
    // Whatever the handler does (open a box that spins its own loop, close the port), the next
    // notification waits for its own turn of the event loop.
    scheduleDispatch();
    // A stale Receive, from a close or input taken meanwhile, is consumed silently and leaves
    // m_commEvent unchanged.
    if (code == CommEvent::Receive && (!m_open || m_in.size() < RThreshold))
        return;
    m_commEvent = code;
    emit OnComm();
}
