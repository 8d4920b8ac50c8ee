#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

struct Form;
struct LinkState;
class MSCom;
class MessageSink;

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
// (Connect), watches that blocks keep coming (`TimOut`), tears down to the unconnected look
// when they stop or the line fails, reopens the port after the receiver closed it to
// resynchronise (`Tim`), sends the write command, and ends the program.
//
// The constructor connects `Cmd_Start`, `Cmd_Write`, `Cmd_End`, `TimOut`, `Tim` and the serial
// component's `OnComm` to their handlers; the window forwards only its close request. Every
// handler catches what it raises: no exception reaches the event loop.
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

    // What reset the link.
    enum class ResetCause {
        ReplyTimeout,  // no block within the reply time-out
        ReopenFailed,  // the port did not open again after a resynchronisation
        Framing,       // the line reported a framing error
        InputOverflow, // bytes were lost for want of room in the input buffer
        DeviceLost,    // the device went away under the open port
    };
    Q_ENUM(ResetCause)

    // `endProgram` ends the program (Close, and after the window's close request).
    LinkSession(Form &form, LinkState &state, MSCom &com, MessageSink &messages,
                std::function<void()> endProgram, QObject *parent = nullptr);

    // Reads the block and decodes it. Without one, blocks are read and dropped.
    void setReceiveHandler(std::function<void()> handler) { m_onReceive = std::move(handler); }

    // Cmd_Start: close, choose the port from `ComPort`, open, send the connect command, arm
    // `TimOut`. A failure shows "Wrong Port!" and leaves the window unconnected.
    void connectClicked();
    // TimOut: the link is reset unless a whole block waits to be read.
    void replyTimedOut();
    // Reply time-out, framing error, receive overflow, device lost: back to the unconnected
    // look. Announced with linkReset() once done.
    void resetLink(ResetCause cause = ResetCause::ReplyTimeout);
    // Tim: the port opens again (only when it is closed). A failure resets the link.
    void reopen();
    // Cmd_Write: the write command; ignored while the port is closed.
    void writeClicked();
    // Cmd_End: the program ends at once.
    void endClicked();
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
    // The link was reset, and why; for diagnostics. A failed Connect is no reset.
    void linkReset(LinkSession::ResetCause cause);

private:
    void onComm();
    void onReceive();
    // Drops what waits before the first frame start; true when a whole block still waits.
    bool skipToFrameStart();
    void connectFailed(const QString &description);

    Form &m_form;
    LinkState &m_state;
    MSCom &m_com;
    MessageSink &m_messages;
    std::function<void()> m_endProgram;
    std::function<void()> m_onReceive;
    bool m_receiving = false;
    bool m_receiveDeferred = false;
    bool m_seekFrameStart = false; // the port was closed to resynchronise
};
