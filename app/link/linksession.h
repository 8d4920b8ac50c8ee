#pragma once

#include "logic/losscause.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

struct LinkState;
class MSCom;
class MessageSink;
class QTimer;

// What the window does with each serial notification.
enum class CommReaction {
    Receive, // the receive path
    Message, // a box titled "Wrong!", the link goes on
    Reset,   // the link reset, as on a reply time-out, without a box
    Nothing,
};
CommReaction commReaction(std::int16_t code);
// The text of the box for a Message code; empty for every other code.
QString commMessage(std::int16_t code);

// The link between the window and the ECU: opens the chosen port and starts the ECU's stream
// (Connect), watches that blocks keep coming (the reply timer, the form's `TimOut`), tears the
// link down when they stop or the line fails, reopens the port after the receiver closed it to
// resynchronise (the reopen timer, `Tim`), sends the write command, and ends the program.
//
// The session knows nothing of the window: the window connects its buttons and the timers'
// time-outs to the handlers below, and shows the unconnected look when the session reports
// `linkLost` or `connectFailed`. Every handler catches what it raises: no exception reaches
// the event loop.
//
// Receive notifications: for each one that finds the port open and a whole block waiting, the
// session restarts the reply time-out (200 ms from then on), then calls the receive handler,
// which reads the block with `MSCom::input()`. A notification that comes while the handler
// runs (a slider's change handler lets pending events run) leaves its block waiting; it is
// raised again through the serial component once the handler is done, so every block takes
// the same way, under the same error handling, and restarts the time-out only when it is read.
//
// The reply time-out measures the unit's silence, not the window's: the resynchronising pause
// is the window's own, so the reopened port gives the unit a whole time-out again, and a
// time-out taken in the same turn as a block that already waits (the window was held up)
// leaves the link up.
//
// While the port is closed to resynchronise, Write and the switch command do nothing (no box):
// the port is back within 38 ms or the link is reset, so the click has nothing to act on.
class LinkSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReplyInterval = 200; // ms, from the first receive notification on
    static constexpr int kReopenInterval = 38; // ms

    // `endProgram` ends the program (Close, and after the window's close request). The timers
    // belong to the window; the session runs them and takes them to precise timing.
    LinkSession(LinkState &state, MSCom &com, MessageSink &messages, QTimer &replyTimer,
                QTimer &reopenTimer, std::function<void()> endProgram, QObject *parent = nullptr);

    // Reads the block and decodes it. Without one, blocks are read and dropped.
    void setReceiveHandler(std::function<void()> handler) { m_onReceive = std::move(handler); }

    // How a failed Connect is reported: Cmd_Start shows the box; a Connect the tool presses by
    // itself again and again (reconnecting) must not stack boxes, and reports only the signal.
    enum class FailureReport { Box, SignalOnly };

    // Cmd_Start with the text of `ComPort`: close, choose the port, open, send the connect
    // command, arm the reply timer. A failure shows "Wrong Port!" (unless told otherwise),
    // forgets the link and reports connectFailed().
    void connectTo(const QString &portText, FailureReport report = FailureReport::Box);
    // The reply timer: the link is reset unless a whole block waits to be read.
    void replyTimedOut();
    // Reply time-out, framing error, receive overflow, device lost: timers stopped, the link's
    // state forgotten, the port closed. Reported with linkLost() once done.
    void resetLink(logic::LossCause cause = logic::LossCause::ReplyTimeout);
    // The reopen timer: the port opens again (only when it is closed). A failure resets the
    // link.
    void reopen();
    // Cmd_Write: the write command; ignored while the port is closed.
    void writeClicked();
    // Cmd_End: the program ends at once.
    void endClicked();
    // Port → Disconnect: the link ends as a reset does (reported with linkLost(Disconnected)),
    // the program goes on. Nothing while no port is open and no link is being made.
    void disconnectClicked();
    // The window's close request: close the port, leave the service mode, end the program.
    void closeRequested();

    // For the receiver: every receive notification restarts the reply time-out at 200 ms.
    void restartWatchdog();
    // For the receiver, after a rejected block: close the port and reopen it 38 ms later. The
    // first bytes after the reopening are taken from the first frame start on.
    void resynchronise();
    // For the 4/6 (Idle/Turbo) switch: send the switch command and throw away what waits.
    // Returns false, and does nothing, while the port is closed.
    bool sendSwitch();

signals:
    // Connect opened the port and sent the connect command.
    void linkUp();
    // The link was reset, and why. A failed Connect is no reset.
    void linkLost(logic::LossCause cause);
    // Connect failed; the box is shown and the link's state forgotten.
    void connectFailed(const QString &description);
    // The write command went on the wire.
    void writeSent();
    // The 4/6 (Idle/Turbo) switch command went on the wire.
    void switchSent();

private:
    void onComm();
    void onReceive();
    // Drops what waits before the first frame start; true when a whole block still waits.
    bool skipToFrameStart();
    void failConnect(const QString &description, FailureReport report);
    // What a failed connect and a reset both forget: the service mode, the pending writes 0
    // to 15, the identified unit and the open port.
    void forgetLink();

    LinkState &m_state;
    MSCom &m_com;
    MessageSink &m_messages;
    QTimer &m_replyTimer;
    QTimer &m_reopenTimer;
    std::function<void()> m_endProgram;
    std::function<void()> m_onReceive;
    bool m_receiving = false;
    bool m_receiveDeferred = false;
    bool m_seekFrameStart = false; // the port was closed to resynchronise
};
