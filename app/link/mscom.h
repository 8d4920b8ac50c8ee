#pragma once

#include "protocol/frames.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <span>
#include <stdexcept>
#include <vector>

// A failure of the serial component, with a description a technician can act on.
class CommError : public std::runtime_error
{
public:
    explicit CommError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {}
    QString description() const { return m_description; }

private:
    QString m_description;
};

// The codes `commEvent()` reports in an `OnComm` notification.
namespace CommEvent {
constexpr std::int16_t Receive = 2;
constexpr std::int16_t Break = 1001;
constexpr std::int16_t CtsTimeout = 1002;
constexpr std::int16_t DsrTimeout = 1003;
constexpr std::int16_t Framing = 1004;
constexpr std::int16_t Overrun = 1006;
constexpr std::int16_t CdTimeout = 1007;
constexpr std::int16_t RxOverflow = 1008;
constexpr std::int16_t RxParity = 1009;
constexpr std::int16_t TxFull = 1010;
constexpr std::int16_t Dcb = 1011;
// Not one of the serial events above: the device went away under an open port (adapter unplugged,
// the other end of a pseudo-terminal hung up). The port is already closed when it is reported.
constexpr std::int16_t DeviceLost = 1012;
} // namespace CommEvent

// The serial component the link talks through: port number, open/close, 6-byte output, input in
// 32-byte blocks and one notification, `OnComm`, whose code `commEvent()` tells.
//
// Receiving: bytes arrive from the device in pieces of any size and wait in a 1024-byte input
// buffer. A receive notification is raised once at least 32 bytes wait, and again after each
// `input()` while another 32 wait; the rest stays for later. Bytes that do not fit raise
// `RxOverflow` and are lost. Closing the port throws away whatever waits.
//
// Notifications are posted, one per event-loop turn, never raised from inside `setPortOpen`,
// `input` or the device's own callbacks, so a handler may close the port, open message boxes
// or read input without re-entering itself.
//
// A backend (the real port, or the fake) supplies opening, closing and writing; the buffering
// and notification rules live here so both behave alike.
class MSCom : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 8;
    static constexpr int RThreshold = 32;
    static constexpr int InputLen = 32;
    static constexpr int InBufferSize = 1024;
    static constexpr int OutBufferSize = 512;

    explicit MSCom(QObject *parent = nullptr);
    ~MSCom() override;

    std::int16_t commPort() const { return m_commPort; }
    // Ports 1 to 8; the port cannot change while it is open. Throws CommError.
    void setCommPort(std::int16_t port);

    bool portOpen() const { return m_open; }
    // true opens (throws CommError when the device cannot be opened, or the port is already
    // open); false closes, discarding waiting input and pending receive notifications.
    void setPortOpen(bool open);

    // Sends one host frame, bytes unchanged and in order. Throws CommError when the port is
    // closed. When more than OutBufferSize bytes still wait to leave, the frame is dropped,
    // `TxFull` raised and false returned: nothing that depends on the frame may count it sent.
    [[nodiscard]] bool output(const protocol::HostFrame &frame);

    // Up to InputLen waiting bytes, oldest first. Throws CommError when the port is closed.
    std::vector<std::uint8_t> input();
    // Every waiting byte; the input buffer is empty afterwards. Throws CommError when closed.
    std::vector<std::uint8_t> takeAllInput();
    int inBufferCount() const { return static_cast<int>(m_in.size()); }
    // Bytes accepted by output() that have not left for the device yet.
    qint64 bytesToWrite() const { return outputBacklog(); }
    // The waiting bytes, oldest first, left where they are.
    std::span<const std::uint8_t> waitingInput() const;
    // Throws away the oldest `count` waiting bytes (all of them when fewer wait).
    void discardInput(int count);
    // For a handler that had to leave its block waiting: the receive notification is queued
    // again when a whole block waits (unless one already is); otherwise the next bytes raise it
    // as usual. Nothing while the port is closed.
    void raiseReceiveAgain();

    // The code of the notification being handled.
    std::int16_t commEvent() const { return m_commEvent; }

signals:
    void OnComm();
    // What crosses the line, for a capture. Raised at once, from inside the component: a slot
    // only records, it must not call back into the component.
    // Bytes the device handed over while the port was open, all of them, also those the full
    // input buffer then loses.
    void lineReceived(const QByteArray &bytes);
    // A frame as it went to the device.
    void lineSent(const QByteArray &bytes);

protected:
    virtual void openDevice(std::int16_t port) = 0; // throws CommError
    virtual void closeDevice() = 0;
    virtual void writeDevice(std::span<const std::uint8_t> bytes) = 0;
    // Bytes accepted by output() that have not left yet.
    virtual qint64 outputBacklog() const { return 0; }

    // For backends: bytes received from the device (ignored while closed).
    void bytesArrived(QByteArrayView bytes);
    // For backends: queue a notification with this code.
    void raiseEvent(std::int16_t code);
    // For backends: the device is gone. Closes the port at once and raises DeviceLost once.
    void deviceLost();

private:
    void enqueue(std::int16_t code);
    void scheduleDispatch();
    void dispatchOne();
    void requireOpen(const QString &action) const;
    void queueReceiveIfDue();

    std::int16_t m_commPort = 1;
    bool m_open = false;
    std::int16_t m_commEvent = 0;
    QByteArray m_in;
    std::deque<std::int16_t> m_queue;
    bool m_dispatchPosted = false;
};
