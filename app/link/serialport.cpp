#include "link/serialport.h"

#include <termios.h>

#include <QFileInfo>
#include <QMetaObject>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

DeviceProbe probeDevice(const QString &path)
{
    DeviceProbe probe;
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(native.constData(), &st) != 0)
        return probe;
    probe.exists = true;
    probe.accessible = ::access(native.constData(), R_OK | W_OK) == 0;
    probe.characterDevice = S_ISCHR(st.st_mode);
    if (probe.characterDevice && probe.accessible) {
        const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            probe.terminal = ::isatty(fd) == 1;
            ::close(fd);
        }
    }
    return probe;
}

OpenFailure classifyOpenFailure(QSerialPort::SerialPortError error, const DeviceProbe &probe)
{
    if (error == QSerialPort::DeviceNotFoundError || !probe.exists)
        return OpenFailure::NoDevice;
    if (!probe.accessible)
        return OpenFailure::PermissionDenied;
    if (error == QSerialPort::PermissionError)
        return OpenFailure::InUse;
    if (!probe.characterDevice || !probe.terminal)
        return OpenFailure::NotSerial;
    return OpenFailure::Other;
}

QString openFailureText(int port, const QString &device, OpenFailure why, const QString &detail)
{
    const QString which = QObject::tr("Port %1 (%2)").arg(port).arg(device);
    switch (why) {
    case OpenFailure::NoDevice:
        return QObject::tr("%1: no such device. Check that the adapter is plugged in, or choose "
                           "another port.")
            .arg(which);
    case OpenFailure::PermissionDenied:
        return QObject::tr("%1: permission denied. Join the 'dialout' group (sudo usermod -aG "
                           "dialout $USER), log out and in again, then connect.")
            .arg(which);
    case OpenFailure::InUse:
        return QObject::tr("%1 is in use by another program. Close that program, or choose "
                           "another port.")
            .arg(which);
    case OpenFailure::NotSerial:
        return QObject::tr("%1 is not a serial device. Check the port link, or choose another "
                           "port.")
            .arg(which);
    case OpenFailure::Other:
        break;
    }
    return QObject::tr("%1 could not be opened: %2").arg(which).arg(detail);
}

SerialPort::SerialPort(PortResolver resolver, QObject *parent)
    : MSCom(parent), m_resolver(std::move(resolver))
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPort::onError);
}

SerialPort::~SerialPort()
{
    // Without its handlers: the port goes with the program.
    m_port.disconnect(this);
    m_port.close();
}

void SerialPort::openDevice(std::int16_t port)
{
    const QString device = m_resolver.device(port);
    m_device = device;
    m_port.setPortName(device);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (m_port.open(QIODevice::ReadWrite)) {
        // Whatever the line delivered while the port was closed belongs to no block of ours.
        m_port.clear(QSerialPort::Input);
        wakeOnWholeBlocks();
        return;
    }
    const auto error = m_port.error();
    const QString detail = m_port.errorString();
    m_port.clearError();
    throw CommError(
        openFailureText(port, device, classifyOpenFailure(error, probeDevice(device)), detail));
}

void SerialPort::wakeOnWholeBlocks()
{
    // The line delivers a byte about every millisecond; waking for each one costs more than
    // the whole decode. The terminal reports input only once a block's worth waits (a hang-up
    // is still reported at once). A device that is no terminal keeps the default.
    termios tio{};
    const int fd = m_port.handle();
    if (fd < 0 || tcgetattr(fd, &tio) != 0)
        return;
    tio.c_cc[VMIN] = static_cast<cc_t>(RThreshold);
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
}

void SerialPort::closeDevice()
{
    // A frame handed to output() just before the close (a parameter write paced on the last
    // good block, the switch command) must still leave; only waiting input is thrown away.
    m_port.flush();
    m_port.close();
}

void SerialPort::writeDevice(std::span<const std::uint8_t> bytes)
{
    const auto size = static_cast<qint64>(bytes.size());
    if (m_port.write(reinterpret_cast<const char *>(bytes.data()), size) != size)
        throw CommError(tr("Port %1 (%2): the frame could not be sent: %3")
                            .arg(commPort())
                            .arg(m_device)
                            .arg(m_port.errorString()));
}

qint64 SerialPort::outputBacklog() const
{
    return m_port.bytesToWrite();
}

void SerialPort::onReadyRead()
{
    bytesArrived(m_port.readAll());
}

bool SerialPort::quiet() const
{
    // A device that went away reports a hang-up or an error on its descriptor for good, and a
    // read that fails while the descriptor is ready would fail again at once.
    pollfd p{static_cast<int>(m_port.handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

void SerialPort::readOn()
{
    if (!m_port.isOpen())
        return;
    // Reading what waits makes QSerialPort watch the descriptor again; a write it held back
    // goes on too.
    onReadyRead();
    if (m_port.bytesToWrite() > 0)
        m_port.flush();
}

void SerialPort::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        if (quiet()) {
            // A wake-up that found nothing to read ("resource temporarily unavailable": what
            // waited was taken away in between, say by another holder of the terminal throwing
            // its input away). The device is still there and has nothing to report; QSerialPort
            // stopped reading, so read on once this report is over.
            m_port.clearError();
            QMetaObject::invokeMethod(this, &SerialPort::readOn, Qt::QueuedConnection);
            break;
        }
        ++m_deviceErrors;
        // When the device goes away under an open port (adapter unplugged, pseudo-terminal
        // hung up), QSerialPort keeps the descriptor polled and reports the failed read again
        // on every turn of the event loop. Closing here, at the first report, stops that.
        deviceLost();
        break;
    default:
        // The rest comes from open() (reported by openDevice) or from calls not used here.
        break;
    }
}
