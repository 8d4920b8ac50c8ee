#include "link/linksession.h"

#include "link/messages.h"
#include "link/mscom.h"
#include "link/portresolver.h"
#include "logic/linkstate.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>
#include <QtDebug>

#include <utility>

namespace {

logic::LossCause resetCause(std::int16_t code)
{
    switch (code) {
    case CommEvent::Framing:
        return logic::LossCause::Framing;
    case CommEvent::RxOverflow:
        return logic::LossCause::InputOverflow;
    default:
        return logic::LossCause::DeviceLost;
    }
}

} // namespace

CommReaction commReaction(std::int16_t code)
{
    switch (code) {
    case CommEvent::Receive:
        return CommReaction::Receive;
    case CommEvent::CtsTimeout:
    case CommEvent::DsrTimeout:
    case CommEvent::Overrun:
    case CommEvent::RxParity:
    case CommEvent::TxFull:
    case CommEvent::Dcb:
        return CommReaction::Message;
    case CommEvent::Framing:
    case CommEvent::RxOverflow:
    case CommEvent::DeviceLost:
        return CommReaction::Reset;
    default:
        return CommReaction::Nothing;
    }
}

QString commMessage(std::int16_t code)
{
    switch (code) {
    case CommEvent::CtsTimeout:
        return LinkSession::tr("CTS Timeout");
    case CommEvent::DsrTimeout:
        return LinkSession::tr("DSR Timeout");
    case CommEvent::Overrun:
        return LinkSession::tr("数据丢失");
    case CommEvent::RxParity:
        return LinkSession::tr("Parity 错误");
    case CommEvent::TxFull:
        return LinkSession::tr("传输缓冲区已满");
    case CommEvent::Dcb:
        return LinkSession::tr("获取 DCB 时意外错误事件");
    default:
        return {};
    }
}

LinkSession::LinkSession(LinkState &state, MSCom &com, MessageSink &messages, QTimer &replyTimer,
                         QTimer &reopenTimer, std::function<void()> endProgram, QObject *parent)
    : QObject(parent), m_state(state), m_com(com), m_messages(messages), m_replyTimer(replyTimer),
      m_reopenTimer(reopenTimer), m_endProgram(std::move(endProgram))
{
    // The link drops 200 ms after the last block; a coarse timer could let it run 10 ms over.
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    m_reopenTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_com, &MSCom::OnComm, this, &LinkSession::onComm);
}

void LinkSession::connectTo(const QString &portText, FailureReport report)
{
    // A pause that a Connect cuts short ends here: blocks are taken as they come.
    m_seekFrameStart = false;
    try {
        if (m_com.portOpen())
            m_com.setPortOpen(false);
        m_com.setCommPort(parsePortNumber(portText));
        if (!m_com.portOpen())
            m_com.setPortOpen(true);
        // A fresh port has room: a connect command it cannot take is a port that does not work.
        if (!m_com.output(protocol::commandFrame(protocol::kCmdConnect)))
            throw CommError(tr("The port did not take the connect command."));
        // Whatever interval it holds: 500 ms until the first block of the run, 200 ms after.
        m_replyTimer.start();
    } catch (const CommError &e) {
        failConnect(e.description(), report);
        return;
    } catch (const std::exception &e) {
        failConnect(QString::fromStdString(e.what()), report);
        return;
    }
    emit linkUp();
}

void LinkSession::forgetLink()
{
    m_reopenTimer.stop();
    m_state.resetOnLinkLoss();
    if (m_com.portOpen())
        m_com.setPortOpen(false);
}

void LinkSession::failConnect(const QString &description, FailureReport report)
{
    if (report == FailureReport::Box)
        m_messages.warn(tr("Wrong Port!"), description);
    forgetLink();
    emit connectFailed(description);
}

void LinkSession::resetLink(logic::LossCause cause)
{
    m_replyTimer.stop();
    forgetLink();
    emit linkLost(cause);
}

void LinkSession::disconnectClicked()
{
    if (!m_com.portOpen() && !m_reopenTimer.isActive())
        return;
    m_reopenTimer.stop();
    resetLink(logic::LossCause::Disconnected);
}

void LinkSession::replyTimedOut()
{
    // When the window was held up (a busy machine), the time-out and the bytes that arrived
    // meanwhile are taken in the same turn, the bytes first. A whole block waiting with its
    // notification queued means the unit was heard; the notification restarts the time-out.
    if (m_com.portOpen() && m_com.inBufferCount() >= MSCom::InputLen)
        return;
    resetLink(logic::LossCause::ReplyTimeout);
}

void LinkSession::reopen()
{
    m_reopenTimer.stop();
    if (m_com.portOpen())
        return; // a Connect was quicker
    try {
        m_com.setPortOpen(true);
        // The pause was ours, not the unit's silence: the unit has a whole time-out from here
        // to be heard again.
        if (m_replyTimer.isActive())
            m_replyTimer.start();
    } catch (const std::exception &) {
        // The device went away during the pause: the same silent reset as when frames stop.
        resetLink(logic::LossCause::ReopenFailed);
    }
}

void LinkSession::writeClicked()
{
    if (!m_com.portOpen())
        return;
    try {
        // A Write the full output buffer dropped stores nothing: the changes stay unstored.
        if (m_com.output(protocol::commandFrame(protocol::kCmdWrite)))
            emit writeSent();
    } catch (const std::exception &e) {
        // A device that fails here is reported as lost by the component; nothing to add.
        qWarning("Write command not sent: %s", e.what());
    }
}

void LinkSession::endClicked()
{
    if (m_endProgram)
        m_endProgram();
    else
        QCoreApplication::quit();
}

void LinkSession::closeRequested()
{
    if (m_com.portOpen())
        m_com.setPortOpen(false);
    m_state.serviceMode = false;
    endClicked();
}

void LinkSession::restartWatchdog()
{
    m_replyTimer.stop();
    m_replyTimer.setInterval(kReplyInterval);
    m_replyTimer.start();
}

bool LinkSession::skipToFrameStart()
{
    // The port opened again wherever the ECU was in its frame. What comes before the first
    // frame start is the tail of a frame whose head went with the close: reading blocks from
    // there would find every one misaligned, pause by pause, for as long as the pause keeps
    // the same step with the ECU's period.
    m_seekFrameStart = false;
    const auto start = protocol::ecuFrameStart(m_com.waitingInput());
    if (!start)
        return true; // no frame in sight: the block is read, rejected, and the pause comes again
    m_com.discardInput(static_cast<int>(*start));
    return m_com.inBufferCount() >= MSCom::InputLen;
}

void LinkSession::resynchronise()
{
    if (m_com.portOpen())
        m_com.setPortOpen(false);
    m_reopenTimer.setInterval(kReopenInterval);
    m_reopenTimer.start();
    m_seekFrameStart = true;
}

bool LinkSession::sendSwitch()
{
    if (!m_com.portOpen())
        return false;
    try {
        if (!m_com.output(protocol::commandFrame(protocol::kCmdSwitch)))
            return false;
        m_com.takeAllInput();
        emit switchSent();
        return true;
    } catch (const std::exception &e) {
        qWarning("Switch command not sent: %s", e.what());
        return false;
    }
}

void LinkSession::onComm()
{
    const std::int16_t code = m_com.commEvent();
    switch (commReaction(code)) {
    case CommReaction::Receive:
        onReceive();
        break;
    case CommReaction::Message:
        m_messages.warn(tr("Wrong!"), commMessage(code));
        break;
    case CommReaction::Reset:
        resetLink(resetCause(code));
        break;
    case CommReaction::Nothing:
        break;
    }
}

void LinkSession::onReceive()
{
    // Only a whole block is ever read; a notification whose block went with a close is stale.
    if (!m_com.portOpen() || m_com.inBufferCount() < MSCom::InputLen)
        return;
    if (m_receiving) {
        // A decode is under way and a slider's change handler let this notification run. The
        // block waits in the input buffer and is handled once that decode is over, instead of
        // being decoded into the middle of it; it restarts the time-out then, when it is read.
        m_receiveDeferred = true;
        return;
    }
    restartWatchdog();
    if (m_seekFrameStart && !skipToFrameStart())
        return;
    m_receiving = true;
    const auto done = qScopeGuard([this] {
        m_receiving = false;
        // Back through the serial component, so the waiting block takes the same way as
        // every other one.
        if (std::exchange(m_receiveDeferred, false))
            m_com.raiseReceiveAgain();
    });
    try {
        if (m_onReceive)
            m_onReceive();
        else
            m_com.input();
    } catch (const std::exception &e) {
        // A fault in decoding one block must not take the window down; the next block comes
        // in about 33 ms.
        qWarning("Received block dropped: %s", e.what());
    }
}
