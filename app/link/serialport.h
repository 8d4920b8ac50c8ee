#pragma once

#include "link/mscom.h"
#include "link/portresolver.h"
#include "link/readschedule.h"

#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

#include <termios.h>

// Why a port could not be opened, in the terms a technician acts on.
enum class OpenFailure { NoDevice, PermissionDenied, InUse, NotSerial, Other };

// What the file system says about a device path (links followed). Called only once opening
// the path as a serial port failed.
struct DeviceProbe
{
    bool exists = false;
    bool accessible = false; // readable and writable by this user
    bool characterDevice = false;
    // False only for a device that opened and is no terminal (/dev/null, /dev/zero): opening
    // it as a serial port fails on the first terminal setting.
    bool terminal = true;
};
DeviceProbe probeDevice(const QString &path);

// The kind of failure an open that failed with this system error is (errno).
QSerialPort::SerialPortError openErrorKind(int systemError);

// A busy port and a forbidden one come alike (PermissionError); the probe tells them apart.
OpenFailure classifyOpenFailure(QSerialPort::SerialPortError error, const DeviceProbe &probe);

// "Port 3 (/dev/ttyUSB2): ..." with the reason and what to do about it. `detail` is the
// system's own text, used for failures without a better explanation.
QString openFailureText(int port, const QString &device, OpenFailure why, const QString &detail);

// How long closing the port waits at most for `bytes` still to leave: twice their time on the
// line, and a margin for an adapter's own buffer and its USB round trip. A device that takes
// longer does not drain (a hung adapter) and its last bytes are dropped.
std::chrono::milliseconds drainLimit(qint64 bytes);

// The serial component on a real device: 9600 baud, 8 data bits, no parity, 1 stop bit, no
// flow control, raw bytes.
//
// The port owns its descriptor instead of going through QSerialPort, whose notifier watches
// the descriptor all the time: a terminal wakes its watcher for every byte, and most of the
// program's time went into those wake-ups. ReadSchedule decides when to watch and when to read
// on a timer. The device is locked against a second opener (flock, and the terminal's
// exclusive mode for other users' programs) and gets its settings back when closed, once what
// was sent has left (within drainLimit()).
class SerialPort : public MSCom
{
    Q_OBJECT
public:
    explicit SerialPort(PortResolver resolver, QObject *parent = nullptr);
    ~SerialPort() override;

    const PortResolver &resolver() const { return m_resolver; }
    // How often the device reported a failed read or write while open (diagnostics).
    int deviceErrorCount() const { return m_deviceErrors; }
    // How often the port looked at its descriptor since it was made (diagnostics).
    int readCount() const { return m_reads; }

protected:
    void openDevice(std::int16_t port) override;
    void closeDevice() override;
    void writeDevice(std::span<const std::uint8_t> bytes) override;
    qint64 outputBacklog() const override;

    // The device's side of the close, for a test's stand-in of a device that drains slowly or
    // never: the bytes the device still holds to send (0 when it cannot tell), and a pause of
    // at most `atMost` while they leave.
    virtual int deviceOutputQueue() const;
    virtual void waitWhileDraining(std::chrono::milliseconds atMost);

private:
    void onReadable();
    void onReadTimer();
    void readAndSchedule(bool afterSleep);
    // Reads what waits; the number of bytes, or -1 when the device is gone (then reported).
    int readWaiting();
    void writePending();
    void writeFailed();
    // Hands the device what it takes now; false when it failed (the device is gone).
    bool writeWhatFits();
    // Lets what was sent leave, within drainLimit(); true when all of it left.
    bool drainOutput();
    // Gives the settings back and closes; the output waits in vain for a device that did not
    // drain, so it is dropped first.
    void releaseDevice(bool drained = true);

    PortResolver m_resolver;
    QString m_device; // what the open port was opened as
    int m_fd = -1;
    bool m_locked = false; // the lock is ours: the device may be flushed, set and released
    termios m_savedSettings{};
    bool m_settingsSaved = false;
    // Children of the port: one whose report is being handled when the port closes goes later.
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer m_readTimer;
    ReadSchedule m_schedule{RThreshold};
    QByteArray m_pendingOutput; // accepted, not taken by the device yet
    int m_deviceErrors = 0;
    int m_reads = 0;
};
