// The serial component on a real device: a pseudo-terminal whose master end plays the ECU,
// reached through the port link in a private configuration folder.

#include "link/linksession.h"
#include "link/serialport.h"
#include "sessionfixture.h"
#include "support/pseudoterminal.h"

#include "protocol/frames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using harness::PseudoTerminal;

Bytes liveFrame(std::uint8_t fill)
{
    Bytes f(32, fill);
    f[0] = 0x55;
    f[1] = 14;
    f[31] = 0xAA;
    return f;
}

class RealPort : public ::testing::Test, public SessionWindow
{
protected:
    RealPort() : com(PortResolver(config.path()))
    {
        QDir(config.path()).mkpath(QStringLiteral("orvane/ports"));
        QObject::connect(&com, &MSCom::OnComm, [this] { events.push_back(com.commEvent()); });
    }

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(QFile::link(pty.slave(), linkPath(1)));
    }

    QString linkPath(int port) const
    {
        return config.path() + QStringLiteral("/orvane/ports/com%1").arg(port);
    }

    int count(std::int16_t code) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), code));
    }

    // The description opening `port` fails with; empty when it opened.
    QString openFailure(int port)
    {
        SerialPort other{PortResolver(config.path())};
        other.setCommPort(static_cast<std::int16_t>(port));
        try {
            other.setPortOpen(true);
        } catch (const CommError &e) {
            return e.description();
        }
        return {};
    }

    QTemporaryDir config;
    PseudoTerminal pty;
    SerialPort com;
    std::vector<std::int16_t> events;
};

TEST_F(RealPort, ConnectFrameArrivesByteForByte)
{
    const auto session = makeSession(com);
    form.Cmd_Start->click(); // port "1"
    ASSERT_TRUE(messages.boxes.empty()) << messages.boxes[0].second.toStdString();
    EXPECT_EQ(pty.read(6), (Bytes{0xAA, 0x55, 0x48, 0x07, 0x16, 0x64}));

    form.Cmd_Write->setEnabled(true);
    form.Cmd_Write->click();
    EXPECT_EQ(pty.read(6), (Bytes{0xAA, 0x55, 0x48, 0x07, 0x1A, 0x68}));
}

TEST_F(RealPort, BlocksAssembleFromByteByByteDelivery)
{
    std::vector<Bytes> blocks;
    QObject::connect(&com, &MSCom::OnComm, [&] {
        if (com.commEvent() == CommEvent::Receive)
            blocks.push_back(com.input());
    });
    com.setPortOpen(true);

    Bytes line = liveFrame(0x21);
    const Bytes second = liveFrame(0x42);
    line.insert(line.end(), second.begin(), second.end());
    line.insert(line.end(), {0x55, 0x0E, 0x01, 0x02, 0x03});
    for (std::uint8_t b : line) {
        pty.write({b});
        QTest::qWait(1);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return blocks.size() == 2; }));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], liveFrame(0x21));
    EXPECT_EQ(blocks[1], liveFrame(0x42));

    // The five bytes of the next frame are kept until the rest of it arrives.
    Bytes rest(26, 0x07);
    rest.push_back(0xAA);
    pty.write(rest);
    EXPECT_TRUE(QTest::qWaitFor([&] { return blocks.size() == 3; }));
    ASSERT_EQ(blocks.size(), 3u);
    Bytes third = rest;
    third.insert(third.begin(), {0x55, 0x0E, 0x01, 0x02, 0x03});
    EXPECT_EQ(blocks[2], third);
}

TEST_F(RealPort, WhatArrivedWhileClosedIsNotHandedOver)
{
    com.setPortOpen(true);
    com.setPortOpen(false);
    pty.write(liveFrame(0x33));
    QTest::qWait(50);
    com.setPortOpen(true);
    QTest::qWait(100);
    EXPECT_EQ(count(CommEvent::Receive), 0);
    EXPECT_EQ(com.inBufferCount(), 0);
    pty.write(liveFrame(0x44));
    EXPECT_TRUE(QTest::qWaitFor([&] { return com.inBufferCount() == 32; }));
    EXPECT_EQ(com.input(), liveFrame(0x44));
}

TEST_F(RealPort, HangUpClosesThePortAndResetsTheLinkOnce)
{
    const auto session = makeSession(com);
    form.Cmd_Start->click();
    ASSERT_TRUE(com.portOpen());
    pty.write(liveFrame(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(CommEvent::Receive) == 1; }));
    lookLinked();

    pty.hangUp();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !com.portOpen(); }));
    // Long enough for a spinning port to report thousands of errors.
    QTest::qWait(300);
    EXPECT_EQ(com.deviceErrorCount(), 1);
    EXPECT_EQ(count(CommEvent::DeviceLost), 1);
    EXPECT_EQ(events.size(), 2u); // the block, then the loss
    EXPECT_TRUE(looksUnconnected());
    EXPECT_FALSE(form.TimOut->isActive());
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(RealPort, WakeUpThatFindsNothingToReadIsNoLoss)
{
    // Another holder of the terminal throws its input away between the event loop's look at
    // the port and the port's read: the read finds nothing (Qt reports a resource error). The
    // device is still there.
    com.setPortOpen(true);
    const int other =
        ::open(QFile::encodeName(pty.slave()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    pty.write(liveFrame(0x11));
    // Until the frame waits at the port, without letting the port read it.
    int waiting = 0;
    for (int i = 0; i < 3000 && waiting < 32; ++i) {
        ::usleep(1000);
        ::ioctl(other, TIOCINQ, &waiting);
    }
    ASSERT_EQ(waiting, 32);
    // Runs in the same turn of the event loop as the port's read, just before it.
    QMetaObject::invokeMethod(
        &com, [other] { ::tcflush(other, TCIFLUSH); }, Qt::QueuedConnection);
    settle();
    EXPECT_TRUE(com.portOpen());
    EXPECT_EQ(count(CommEvent::DeviceLost), 0);
    EXPECT_EQ(com.deviceErrorCount(), 0);

    pty.write(liveFrame(0x22));
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(CommEvent::Receive) == 1; }));
    EXPECT_EQ(com.input(), liveFrame(0x22));
    ::close(other);
}

TEST_F(RealPort, MissingDeviceIsNamedInTheDescription)
{
    ASSERT_TRUE(QFile::link(config.path() + QStringLiteral("/unplugged"), linkPath(2)));
    const QString text = openFailure(2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Port 2 (%1)").arg(linkPath(2))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("no such device"))) << text.toStdString();

    if (QFileInfo::exists(QStringLiteral("/dev/ttyUSB7")))
        return;
    const QString usb = openFailure(8);
    EXPECT_TRUE(usb.startsWith(QStringLiteral("Port 8 (/dev/ttyUSB7)"))) << usb.toStdString();
    EXPECT_TRUE(usb.contains(QStringLiteral("no such device"))) << usb.toStdString();
}

TEST_F(RealPort, FailedConnectShowsTheDescriptionInTheBox)
{
    ASSERT_TRUE(QFile::link(config.path() + QStringLiteral("/unplugged"), linkPath(2)));
    const auto session = makeSession(com);
    form.ComPort->setCurrentIndex(1);
    form.Cmd_Start->click();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].first, QStringLiteral("Wrong Port!"));
    EXPECT_TRUE(messages.boxes[0].second.contains(linkPath(2)));
    EXPECT_FALSE(com.portOpen());
}

TEST_F(RealPort, PortInUseIsSaidSo)
{
    com.setPortOpen(true);
    const QString text = openFailure(1);
    EXPECT_TRUE(text.contains(QStringLiteral("in use by another program"))) << text.toStdString();
}

TEST_F(RealPort, PlainFileOrOtherDeviceIsNoSerialDevice)
{
    const QString notes = config.path() + QStringLiteral("/notes.txt");
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The system's own words for both would be "Inappropriate ioctl for device".
    for (const QString &target : {notes, QStringLiteral("/dev/null")}) {
        QFile::remove(linkPath(3));
        ASSERT_TRUE(QFile::link(target, linkPath(3)));
        const QString text = openFailure(3);
        EXPECT_TRUE(text.contains(QStringLiteral("not a serial device"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("ioctl"))) << text.toStdString();
    }
}

TEST_F(RealPort, DeviceWithoutPermissionNamesTheDialoutGroup)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens any device; the mapping is tested without a device";
    const QString path = config.path() + QStringLiteral("/locked");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(path, {}));
    ASSERT_TRUE(QFile::link(path, linkPath(4)));
    const QString text = openFailure(4);
    EXPECT_TRUE(text.contains(QStringLiteral("permission denied"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("dialout"))) << text.toStdString();
}

TEST_F(RealPort, FailedOpenLeavesTheHolderItsInputAndExclusiveMode)
{
    com.setPortOpen(true);
    // Root opens a terminal in exclusive mode all the same: the test looks through it.
    const int other =
        ::open(QFile::encodeName(pty.slave()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (other < 0)
        GTEST_SKIP() << "the open port keeps a second opener out: " << std::strerror(errno);
    pty.write(liveFrame(0x11));
    int waiting = 0;
    for (int i = 0; i < 3000 && waiting < 32; ++i) {
        ::usleep(1000);
        ::ioctl(other, TIOCINQ, &waiting);
    }
    ASSERT_EQ(waiting, 32);

    EXPECT_TRUE(openFailure(1).contains(QStringLiteral("in use by another program")));
    ::ioctl(other, TIOCINQ, &waiting);
    EXPECT_EQ(waiting, 32) << "the failed opener threw the holder's input away";
    int exclusive = 0;
    ASSERT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1) << "the failed opener ended the holder's exclusive mode";
    ::close(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return com.inBufferCount() == 32; }));
}

TEST(DrainLimit, FollowsTheBytesOnTheLine)
{
    using std::chrono::milliseconds;
    const struct
    {
        qint64 bytes;
        milliseconds limit;
    } cases[] = {
        {-1, milliseconds(100)},    {0, milliseconds(100)},
        {6, milliseconds(113)},     // 2 x 6.25 ms, rounded up
        {512, milliseconds(1167)},  // 2 x 533.3 ms
        {4096, milliseconds(8634)}, // a terminal's whole output buffer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(drainLimit(c.bytes), c.limit);
    }
}

// The settings a device has before the program opens it: a terminal's, at another speed.
termios terminalSettings(termios tio)
{
    tio.c_lflag |= ICANON | ECHO;
    tio.c_oflag |= OPOST | ONLCR;
    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    return tio;
}

bool sameLine(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && cfgetospeed(&a) == cfgetospeed(&b);
}

// The real port, with the device's side of its close played by the test: what the device
// still holds to send, and each pause the port makes while that leaves.
class DrainingPort : public SerialPort
{
public:
    using SerialPort::SerialPort;

    std::function<int()> deviceQueue;                       // default: the system's count
    std::function<void(std::chrono::milliseconds)> onPause; // then the real pause, unless told
    bool pauseForReal = true;
    std::vector<std::chrono::milliseconds> pauses;

protected:
    int deviceOutputQueue() const override
    {
        return deviceQueue ? deviceQueue() : SerialPort::deviceOutputQueue();
    }
    void waitWhileDraining(std::chrono::milliseconds atMost) override
    {
        pauses.push_back(atMost);
        if (onPause)
            onPause(atMost);
        if (pauseForReal)
            SerialPort::waitWhileDraining(atMost);
    }
};

// Frames the device takes until it takes no more and the port holds the next back (a far
// side that reads nothing meanwhile). Their number.
int fillUntilHeldBack(MSCom &port)
{
    int frames = 0;
    while (port.bytesToWrite() == 0 && frames < 100000) {
        if (!port.output(protocol::commandFrame(protocol::kCmdSwitch)))
            break;
        ++frames;
    }
    return frames;
}

TEST_F(RealPort, LastFrameLeavesWholeBeforeTheSettingsGoBack)
{
    const termios before = terminalSettings(pty.settings().value());
    ASSERT_TRUE(pty.setSettings(before));
    DrainingPort port{PortResolver(config.path())};
    port.setPortOpen(true);
    const termios line = pty.settings().value();
    ASSERT_FALSE(sameLine(line, before));

    const int frames = fillUntilHeldBack(port) + 1;
    ASSERT_GT(port.bytesToWrite(), 0) << "the terminal took " << frames << " frames";
    const auto last = protocol::commandFrame(protocol::kCmdWrite);
    ASSERT_TRUE(port.output(last));

    // The far side reads at each pause; the device itself still holds 64 bytes once the port
    // handed it everything, 32 of which leave a pause.
    Bytes far;
    int held = 64;
    bool settingsBackEarly = false;
    port.deviceQueue = [&] { return port.bytesToWrite() > 0 ? 64 : held; };
    port.pauseForReal = false;
    port.onPause = [&](std::chrono::milliseconds) {
        if (!sameLine(pty.settings().value(), line))
            settingsBackEarly = true;
        const Bytes got = pty.readWaiting();
        far.insert(far.end(), got.begin(), got.end());
        if (port.bytesToWrite() == 0)
            held = std::max(0, held - 32);
    };
    port.setPortOpen(false);
    const Bytes rest = pty.readWaiting();
    far.insert(far.end(), rest.begin(), rest.end());

    EXPECT_FALSE(port.pauses.empty());
    EXPECT_FALSE(settingsBackEarly) << "the settings went back while bytes were leaving";
    EXPECT_EQ(held, 0) << "the port closed before the device had sent everything";
    ASSERT_EQ(far.size(), static_cast<std::size_t>(frames) * 6);
    EXPECT_EQ(Bytes(far.end() - 6, far.end()), Bytes(last.begin(), last.end()));
    EXPECT_TRUE(sameLine(pty.settings().value(), before)) << "the settings were not given back";
}

TEST_F(RealPort, DeviceThatNeverDrainsDoesNotHoldTheCloseUp)
{
    // A hung adapter: the far side reads nothing, and the device's own queue never empties.
    const termios before = terminalSettings(pty.settings().value());
    ASSERT_TRUE(pty.setSettings(before));
    DrainingPort port{PortResolver(config.path())};
    port.setPortOpen(true);
    fillUntilHeldBack(port);
    const qint64 heldBack = port.bytesToWrite();
    ASSERT_GT(heldBack, 0);
    constexpr int kStuck = 64;
    port.deviceQueue = [] { return kStuck; };

    port.setPortOpen(false);

    EXPECT_FALSE(port.portOpen());
    ASSERT_FALSE(port.pauses.empty());
    // Bounded by what waited as the close began, not by the device.
    EXPECT_LE(port.pauses.front(), drainLimit(heldBack + kStuck));
    EXPECT_EQ(port.bytesToWrite(), 0);
    EXPECT_TRUE(sameLine(pty.settings().value(), before)) << "the settings were not given back";
    // The port is free again.
    EXPECT_TRUE(openFailure(1).isEmpty());
}

// The simulated ECU, when it has been built next to the tests.
QString ecusimPath()
{
    QString dir = qEnvironmentVariable("ORVANE_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    const QString path = dir + QStringLiteral("/ecusim");
    return QFileInfo(path).isExecutable() ? path : QString();
}

TEST_F(RealPort, StreamFromTheSimulatorAndResetWhenItStops)
{
    const QString ecusim = ecusimPath();
    if (ecusim.isEmpty())
        GTEST_SKIP() << "ecusim not built";
    QFile::remove(linkPath(1));
    const QString log = config.path() + QStringLiteral("/ecusim.log");
    QProcess sim;
    sim.start(ecusim, {QStringLiteral("--link"), linkPath(1), QStringLiteral("--log"), log});
    ASSERT_TRUE(sim.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(linkPath(1)); }));

    const auto sessionPtr = makeSession(com);
    LinkSession &session = *sessionPtr;
    std::vector<Bytes> blocks;
    session.setReceiveHandler([&] {
        blocks.push_back(com.input());
        if (!protocol::isEcuFrame(blocks.back()))
            session.resynchronise();
        else
            form.Pic1->show();
    });
    form.Cmd_Start->click();
    ASSERT_TRUE(messages.boxes.empty()) << messages.boxes[0].second.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.size() >= 3; }, 5000));
    for (const Bytes &b : blocks) {
        EXPECT_TRUE(protocol::isEcuFrame(b));
        EXPECT_EQ(b[1], 6); // the simulator's default unit
    }
    EXPECT_FALSE(form.Pic1->isHidden());
    EXPECT_EQ(form.TimOut->interval(), 200);

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !com.portOpen(); }));
    // The port closes first; the loss reaches the session with the notification posted after.
    settle();
    EXPECT_TRUE(form.Pic1->isHidden());
    EXPECT_FALSE(form.TimOut->isActive());
    EXPECT_EQ(count(CommEvent::DeviceLost), 1);
    EXPECT_TRUE(messages.boxes.empty());

    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    // The simulator saw the connect frame whole, with its checksum.
    const QRegularExpression connectLine(
        QStringLiteral("connect\\s+AA 55 48 07 16 64 checksum=ok"));
    EXPECT_TRUE(QString::fromUtf8(logFile.readAll()).contains(connectLine));
}

} // namespace
