#pragma once

#include "link/linksession.h"
#include "logic/linkmonitor.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

struct Form;
class LinkEvents;
class MSCom;
class PortResolver;
class QLabel;
class QStatusBar;

// The status line: where the link stands, with the time of each change, told in the status bar
// and in its accessible description so that automation reads it too. It also runs "Reconnect
// automatically": after the loss of a link that brought frames, Connect is pressed every two
// seconds until frames come back, and the status line counts the tries.
class LinkStatusView : public QObject
{
    Q_OBJECT
public:
    // `now` is the clock's time.
    LinkStatusView(QStatusBar &bar, Form &form, LinkSession &session, LinkEvents &events,
                   MSCom &com, const PortResolver &ports, std::function<QDateTime()> now,
                   QObject *parent = nullptr);

    void setReconnect(bool on);
    bool reconnect() const { return m_monitor.reconnectEnabled(); }

    QString text() const { return m_text; }
    const logic::LinkStatus &status() const { return m_monitor.status(); }

    // The answer time after Connect, and the reconnect interval.
    QTimer &answerTimer() { return m_answerTimer; }
    QTimer &reconnectTimer() { return m_reconnectTimer; }

    // The status line's text for `status`.
    static QString describe(const logic::LinkStatus &status);

private:
    std::int64_t nowMs() const { return m_now().toMSecsSinceEpoch(); }
    void onLinkUp();
    void onReconnectDue();
    // Shows the monitor's status and runs the reconnect timer while it says so.
    void update();

    QStatusBar &m_bar;
    QLabel *m_label;
    Form &m_form;
    LinkSession &m_session;
    MSCom &m_com;
    const PortResolver &m_ports;
    std::function<QDateTime()> m_now;
    logic::LinkMonitor m_monitor;
    QTimer m_answerTimer;
    QTimer m_reconnectTimer;
    bool m_tryRunning = false;                // Connect is being pressed by the reconnect timer
    std::optional<logic::LinkStatus> m_shown; // the status the text was made from
    QString m_text;
};
