#include "link/serialport.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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

QSerialPort::SerialPortError openErrorKind(int systemError)
{
    switch (systemError) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QSerialPort::DeviceNotFoundError;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK: // locked by another opener
        return QSerialPort::PermissionError;
    case ENOTTY:
        return QSerialPort::UnsupportedOperationError;
    case EIO:
    case EBADF:
        return QSerialPort::ResourceError;
    default:
        return QSerialPort::UnknownError;
    }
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

std::chrono::milliseconds drainLimit(qint64 bytes)
{
    // An adapter's own transmit buffer (up to a few hundred bytes) is not counted by the
    // system, nor is the USB round trip of the last packet.
    constexpr std::chrono::milliseconds kMargin{100};
    const auto onTheLine = protocol::kByteTime * static_cast<double>(std::max<qint64>(bytes, 0));
    return kMargin + std::chrono::ceil<std::chrono::milliseconds>(2 * onTheLine);
}

namespace {

ReadSchedule::Time steadyNow()
{
    return std::chrono::duration_cast<ReadSchedule::Time>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// Raw 9600 8N1 without flow control. A read returns what waits (at least a byte when the
// descriptor was reported readable); the descriptor is non-blocking.
void makeRawLine(termios &tio)
{
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tio.c_cflag |= CLOCAL | CREAD | CS8;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SerialPort::SerialPort(PortResolver resolver, QObject *parent)
    : MSCom(parent), m_resolver(std::move(resolver))
{
    m_readTimer.setSingleShot(true);
    m_readTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_readTimer, &QTimer::timeout, this, &SerialPort::onReadTimer);
}

SerialPort::~SerialPort()
{
    // The port goes with the program, without reports; the last frame (Close right after
    // Write) still leaves first.
    if (m_fd >= 0)
        releaseDevice(drainOutput());
}

void SerialPort::openDevice(std::int16_t port)
{
    const QString device = m_resolver.device(port);
    m_device = device;
    const QByteArray native = QFile::encodeName(device);
    const auto fail = [&](int error) {
        releaseDevice(false);
        throw CommError(openFailureText(
            port, device, classifyOpenFailure(openErrorKind(error), probeDevice(device)),
            systemErrorText(error)));
    };

    m_fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        fail(errno);
    // One opener at a time: a lock that every program of ours honours, and the terminal's
    // exclusive mode, which keeps other users' programs out as well.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        fail(errno);
    // Only from here on is the device ours to flush, set and release: a port in use stays as
    // its holder has it.
    m_locked = true;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        fail(errno);
    m_savedSettings = tio;
    m_settingsSaved = true;
    ::ioctl(m_fd, TIOCEXCL);
    makeRawLine(tio);
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        fail(errno);
    // Whatever the line delivered while the port was closed belongs to no block of ours.
    ::tcflush(m_fd, TCIFLUSH);

    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SerialPort::onReadable);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SerialPort::writePending);
    m_schedule.restart(steadyNow());
}

void SerialPort::closeDevice()
{
    // A frame handed to output() just before the close (the write command, the switch
    // command, a Connect just before a reset) must still leave, whole and at the line's
    // settings: giving the old settings back at once may change the speed under its last
    // bytes, and closing may throw away what the device still holds. Only waiting input is
    // thrown away.
    releaseDevice(m_fd < 0 || drainOutput());
}

int SerialPort::deviceOutputQueue() const
{
    int queued = 0;
    return m_fd >= 0 && ::ioctl(m_fd, TIOCOUTQ, &queued) == 0 ? std::max(queued, 0) : 0;
}

void SerialPort::waitWhileDraining(std::chrono::milliseconds atMost)
{
    // Until the device takes more of what waits here; or, all of it taken, about as long as
    // what the device holds takes on the line.
    const bool holding = !m_pendingOutput.isEmpty();
    const auto onTheLine = std::chrono::ceil<std::chrono::milliseconds>(
        protocol::kByteTime * static_cast<double>(std::max(deviceOutputQueue(), 1)));
    const auto pause = holding ? atMost : std::min(atMost, onTheLine);
    pollfd p{m_fd, POLLOUT, 0};
    ::poll(&p, holding ? 1 : 0, static_cast<int>(std::max<std::int64_t>(pause.count(), 1)));
}

bool SerialPort::writeWhatFits()
{
    while (m_fd >= 0 && !m_pendingOutput.isEmpty()) {
        const ssize_t n =
            ::write(m_fd, m_pendingOutput.constData(), static_cast<size_t>(m_pendingOutput.size()));
        if (n > 0)
            m_pendingOutput.remove(0, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

bool SerialPort::drainOutput()
{
    using Clock = std::chrono::steady_clock;
    // The bound is set once, from what waits now: a device that keeps taking bytes slowly
    // does not keep the close going.
    const auto deadline = Clock::now() + drainLimit(m_pendingOutput.size() + deviceOutputQueue());
    while (true) {
        if (!writeWhatFits()) {
            m_pendingOutput.clear(); // the device is gone: nothing will leave
            return false;
        }
        if (m_pendingOutput.isEmpty() && deviceOutputQueue() == 0)
            return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        waitWhileDraining(left);
    }
}

void SerialPort::releaseDevice(bool drained)
{
    m_readTimer.stop();
    m_pendingOutput.clear();
    // The notifiers may be the ones whose report is being handled (a read that found the
    // device gone closes the port from inside it): they go once that report is over.
    for (QSocketNotifier **notifier : {&m_readNotifier, &m_writeNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    if (m_fd < 0)
        return;
    if (m_locked) {
        ::tcflush(m_fd, TCIFLUSH);
        // A device that did not drain would hold the close up as well (the system waits up to
        // 30 s for it): what it still holds is dropped.
        if (!drained)
            ::tcflush(m_fd, TCOFLUSH);
        if (m_settingsSaved)
            ::tcsetattr(m_fd, drained ? TCSADRAIN : TCSANOW, &m_savedSettings);
        ::ioctl(m_fd, TIOCNXCL);
    }
    m_settingsSaved = false;
    m_locked = false;
    ::close(m_fd); // the lock goes with the descriptor
    m_fd = -1;
}

void SerialPort::writeDevice(std::span<const std::uint8_t> bytes)
{
    if (m_fd < 0)
        throw CommError(tr("Port %1 (%2): the frame could not be sent: the port is closed")
                            .arg(commPort())
                            .arg(m_device));
    // Frames leave in order: one held back goes first.
    m_pendingOutput.append(reinterpret_cast<const char *>(bytes.data()),
                           static_cast<qsizetype>(bytes.size()));
    writePending();
}

qint64 SerialPort::outputBacklog() const
{
    return m_pendingOutput.size();
}

void SerialPort::writePending()
{
    while (m_fd >= 0 && !m_pendingOutput.isEmpty()) {
        const ssize_t n =
            ::write(m_fd, m_pendingOutput.constData(), static_cast<size_t>(m_pendingOutput.size()));
        if (n > 0) {
            m_pendingOutput.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The device's output buffer is full: go on once it takes more.
            m_writeNotifier->setEnabled(true);
            return;
        }
        // A device that fails a write is gone. The caller still gets its call back normally;
        // the loss is reported after it, as every other notification is.
        m_pendingOutput.clear();
        QMetaObject::invokeMethod(this, &SerialPort::writeFailed, Qt::QueuedConnection);
        break;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void SerialPort::writeFailed()
{
    if (!portOpen())
        return;
    ++m_deviceErrors;
    deviceLost();
}

void SerialPort::onReadable()
{
    // A report that was on its way when the port stopped watching is no reason to read.
    if (m_readNotifier && m_readNotifier->isEnabled())
        readAndSchedule(false);
}

void SerialPort::onReadTimer()
{
    readAndSchedule(true);
}

void SerialPort::readAndSchedule(bool afterSleep)
{
    const int got = readWaiting();
    if (got < 0 || m_fd < 0)
        return; // the port closed meanwhile
    const ReadSchedule::Time now = steadyNow();
    const ReadSchedule::Step step = afterSleep
                                        ? m_schedule.afterSleep(now, got, inBufferCount())
                                        : m_schedule.afterWatchedRead(now, got, inBufferCount());
    m_readNotifier->setEnabled(step.watch);
    if (step.watch) {
        m_readTimer.stop();
        return;
    }
    // Qt's timers count whole milliseconds and never fire early: rounding down keeps the wake
    // before the block's last bytes.
    m_readTimer.start(std::max(std::chrono::milliseconds(1),
                               std::chrono::floor<std::chrono::milliseconds>(step.sleep)));
}

int SerialPort::readWaiting()
{
    ++m_reads;
    // A terminal holds at most 4 KiB of input; more is read in another round.
    char buffer[4096];
    int total = 0;
    while (m_fd >= 0) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            total += static_cast<int>(n);
            bytesArrived(QByteArrayView(buffer, static_cast<qsizetype>(n)));
            if (static_cast<std::size_t>(n) < sizeof buffer)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break; // nothing (more) waits: what woke us was taken by another holder
        // End of file or a failed read on a terminal: the device went away under the open
        // port (adapter unplugged, pseudo-terminal hung up). Reported once; the port closes.
        ++m_deviceErrors;
        deviceLost();
        return -1;
    }
    return total;
}
