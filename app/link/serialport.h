#pragma once

#include "link/mscom.h"
#include "link/portresolver.h"

#include <QSerialPort>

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

// QSerialPort reports a busy port and a forbidden one alike (PermissionError); the probe tells
// them apart.
OpenFailure classifyOpenFailure(QSerialPort::SerialPortError error, const DeviceProbe &probe);

// "Port 3 (/dev/ttyUSB2): ..." with the reason and what to do about it. `detail` is the
// system's own text, used for failures without a better explanation.
QString openFailureText(int port, const QString &device, OpenFailure why, const QString &detail);

// The serial component on a real device: 9600 baud, 8 data bits, no parity, 1 stop bit, no
// flow control, raw bytes.
class SerialPort : public MSCom
{
    Q_OBJECT
public:
    explicit SerialPort(PortResolver resolver, QObject *parent = nullptr);
    ~SerialPort() override;

    const PortResolver &resolver() const { return m_resolver; }
    // How often the device reported a failed read or write while open (diagnostics).
    int deviceErrorCount() const { return m_deviceErrors; }

protected:
    void openDevice(std::int16_t port) override;
    void closeDevice() override;
    void writeDevice(std::span<const std::uint8_t> bytes) override;
    qint64 outputBacklog() const override;

private:
    void wakeOnWholeBlocks();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    // Nothing to read and no hang-up or error on the descriptor.
    bool quiet() const;
    void readOn();

    PortResolver m_resolver;
    QSerialPort m_port;
    QString m_device; // what the open port was opened as
    int m_deviceErrors = 0;
};
