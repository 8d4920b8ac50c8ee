/*
 * Feeds the link session's and link events' signals into a logic::LinkMonitor, stamping each with
 * the injected clock in milliseconds, then shows the monitor's status in a permanent status-bar
 * label. Each handler calls the monitor first and update() after, so the text and the reconnect
 * timer follow the newest status. The answer timer starts when the link comes up and stops on
 * failure or loss; its timeout is reported to the monitor. The reconnect timer runs while the
 * status says reconnecting, and it presses Connect on the chosen port whenever the monitor says a
 * try is due.
 */
#include "workshop/linkstatusview.h"

#include "link/mscom.h"
#include "link/portresolver.h"
#include "window/form.h"
#include "window/linkevents.h"
#include "workshop/losstext.h"
#include "workshop/plaintext.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

namespace {

// fromMSecsSinceEpoch gives local time, so a stamp taken in UTC still reads as the local wall
// clock; the date is dropped.
QString clockTime(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

LinkStatusView::LinkStatusView(QStatusBar &bar, Form &form, LinkSession &session,
                               LinkEvents &events, MSCom &com, const PortResolver &ports,
                               std::function<QDateTime()> now, QObject *parent)
    : QObject(parent), m_bar(bar), m_label(new QLabel(&bar)), m_form(form), m_session(session),
      m_com(com), m_ports(ports), m_now(std::move(now))
{
    m_label->setObjectName(QStringLiteral("linkStatus"));
    // It quotes device paths, the system's reasons and the unit's name.
    ui::plainLabel(m_label);
    // Permanent: a passing message of the status bar never hides where the link stands.
    m_bar.addPermanentWidget(m_label, 1);
    m_bar.setObjectName(QStringLiteral("statusBar"));
    m_bar.setAccessibleName(tr("Link status"));

    // One answer time per Connect: onLinkUp restarts it, and a failure, a loss or its own timeout
    // ends it.
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(static_cast<int>(logic::LinkMonitor::kAnswerTimeMs));
    m_reconnectTimer.setInterval(static_cast<int>(logic::LinkMonitor::kReconnectIntervalMs));

    connect(&session, &LinkSession::linkUp, this, &LinkStatusView::onLinkUp);
    connect(&session, &LinkSession::connectFailed, this, [this](const QString &description) {
        m_answerTimer.stop();
        // m_tryRunning is true only while onReconnectDue's connectTo runs, so a failure reported
        // during that call is told apart from one after a manual Connect.
        m_monitor.connectFailed(description.toStdString(), nowMs(), m_tryRunning);
        update();
    });
    connect(&session, &LinkSession::linkLost, this, [this](logic::LossCause cause) {
        m_answerTimer.stop();
        m_monitor.linkLost(cause, nowMs());
        update();
    });
    connect(&session, &LinkSession::writeSent, this, [this] {
        m_monitor.writeSent(nowMs());
        update();
    });
    connect(&events, &LinkEvents::unitIdentified, this, [this](std::uint8_t modelByte) {
        m_monitor.unitIdentified(modelByte, nowMs());
        update();
    });
    connect(&events, &LinkEvents::unitNotIdentified, this, [this](std::uint8_t modelByte) {
        m_monitor.unitNotIdentified(modelByte, nowMs());
        update();
    });
    // Live and table frames both count as frames that arrived.
    const auto frameAccepted = [this] {
        m_monitor.frameAccepted(nowMs());
        update();
    };
    connect(&events, &LinkEvents::liveFrame, this, frameAccepted);
    connect(&events, &LinkEvents::tableFrame, this, frameAccepted);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        m_monitor.answerTimeUp(nowMs());
        update();
    });
    connect(&m_reconnectTimer, &QTimer::timeout, this, &LinkStatusView::onReconnectDue);
    // Shows the monitor's starting status before any signal comes.
    update();
}

void LinkStatusView::setReconnect(bool on)
{
    m_monitor.setReconnect(on);
    update();
}

void LinkStatusView::onLinkUp()
{
    const int port = m_com.commPort();
    m_monitor.connecting(port, m_ports.device(port).toStdString(), nowMs(), m_tryRunning);
    m_answerTimer.start();
    update();
}

void LinkStatusView::onReconnectDue()
{
    // When no try is due, update still runs, so a status that stopped reconnecting also stops this
    // timer.
    if (!m_monitor.reconnectDue()) {
        update();
        return;
    }
    // The status line shows the new try before the connect attempt reports anything.
    update();
    // The port the technician chose: the list may have been changed since the loss.
    m_tryRunning = true;
    m_session.connectTo(m_form.ComPort->currentText(), LinkSession::FailureReport::SignalOnly);
    // Reset at once, so later failures are not counted as reconnect tries.
    m_tryRunning = false;
}

void LinkStatusView::update()
{
    // Most frames change nothing the line says.
    if (m_shown != m_monitor.status()) {
        m_shown = m_monitor.status();
        m_text = describe(*m_shown);
        m_label->setText(m_text);
        m_bar.setAccessibleDescription(m_text);
    }
    if (m_monitor.status().reconnecting) {
        // Only started when idle: restarting on every frame or event would push the next try a
        // full interval back each time.
        if (!m_reconnectTimer.isActive())
            m_reconnectTimer.start();
    } else {
        m_reconnectTimer.stop();
    }
}

QString LinkStatusView::describe(const logic::LinkStatus &s)
{
    // States carry the time they began in front; events carry theirs in their sentence.
    const auto stamped = [&s](const QString &text) {
        // A status since 14:06:00 with "Disconnected from port 2" gives "14:06:00 Disconnected
        // from port 2".
        return QStringLiteral("%1 %2").arg(clockTime(s.since), text);
    };
    const QString device = ui::quotedField(QString::fromStdString(s.device));
    QString text;
    switch (s.phase) {
    case logic::LinkPhase::NotConnected:
        text = tr("Not connected");
        break;
    case logic::LinkPhase::Connecting:
        text = stamped(tr("Connecting to port %1 (%2)\u2026").arg(s.port).arg(device));
        break;
    case logic::LinkPhase::NoAnswer:
        text = stamped(tr("No answer from the ECU on port %1").arg(s.port));
        break;
    case logic::LinkPhase::UnknownUnit:
        text = stamped(tr("Unknown unit (model byte %1) on port %2").arg(s.modelByte).arg(s.port));
        break;
    case logic::LinkPhase::Connected:
        // With no rate known yet, the frames/s part is left out.
        text = s.framesPerSecond
                   ? tr("Connected: %1 on port %2, %3 frames/s")
                         .arg(QString::fromStdString(s.unit))
                         .arg(s.port)
                         .arg(*s.framesPerSecond)
                   : tr("Connected: %1 on port %2").arg(QString::fromStdString(s.unit)).arg(s.port);
        text = stamped(text);
        break;
    case logic::LinkPhase::Lost:
        // Lost carries its time inside the sentence, for example "Link lost at 14:06:00: framing
        // noise. Reconnecting automatically, try 3…"; with zero tries the count is left out.
        text = tr("Link lost at %1: %2").arg(clockTime(s.since), LossText::statusLine(s.cause));
        if (s.reconnecting)
            text += s.reconnectTries > 0
                        ? tr(". Reconnecting automatically, try %1\u2026").arg(s.reconnectTries)
                        : tr(". Reconnecting automatically\u2026");
        break;
    case logic::LinkPhase::Disconnected:
        text = stamped(tr("Disconnected from port %1").arg(s.port));
        break;
    case logic::LinkPhase::ConnectFailed:
        text = stamped(tr("Not connected: %1").arg(QString::fromStdString(s.failure)));
        break;
    }
    // The time of the last Write is added after any phase.
    if (s.writeSentAt)
        text += tr(". Write sent at %1").arg(clockTime(*s.writeSentAt));
    return text;
}
