// The serial component's own rules, on the fake: receive assembly, events, open and close;
// and the port numbers, their devices and the open-failure descriptions.

#include "link/linksession.h"
#include "link/portresolver.h"
#include "link/serialport.h"
#include "sessionfixture.h"
#include "support/fakeserial.h"
#include "support/scopedenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each byte holds its own position, wrapping after 255 because the element type is uint8_t, so a
// block taken from the wrong offset no longer matches the slice it is compared with.
Bytes counting(std::size_t n)
{
    Bytes b(n);
    std::iota(b.begin(), b.end(), std::uint8_t{0});
    return b;
}

// Records every notification; reads one block per receive notification when asked to.
struct Listener
{
    explicit Listener(MSCom &com, bool read = true) : com(com)
    {
        // Every notification is recorded, whatever its kind; only a Receive notification triggers
        // a read, and each read takes one block from the component.
        QObject::connect(&com, &MSCom::OnComm, [this, read] {
            events.push_back(this->com.commEvent());
            if (read && this->com.commEvent() == CommEvent::Receive)
                blocks.push_back(this->com.input());
        });
    }
    // Counts how many recorded notifications carry `code`, so duplicate notifications show up as a
    // count above 1.
    int count(std::int16_t code) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), code));
    }
    MSCom &com;
    std::vector<std::int16_t> events;
    std::vector<Bytes> blocks;
};

class Component : public ::testing::Test
{
protected:
    // The fake is opened before each test body runs, so calling setPortOpen(true) again in a test
    // counts as opening a port that is already open.
    Component() { com.setPortOpen(true); }
    FakeSerial com;
};

TEST_F(Component, HandsOverExactly32BytesPerNotificationAndKeepsTheRest)
{
    struct Case
    {
        std::vector<std::size_t> pieces;
        std::size_t blocks;
    };
    // Worked case: pieces {10, 30, 30} give 10, then 40, then 70 bytes in all, which is 2 whole
    // blocks with 6 left over; {100} gives 3 blocks and keeps 4.
    const Case cases[] = {
        {{32}, 1},
        {{31}, 0},
        {std::vector<std::size_t>(32, 1), 1},
        {std::vector<std::size_t>(95, 1), 2},
        {{10, 30, 30}, 2},
        {{64}, 2},
        {{100}, 3},
        {{5, 60, 3, 1}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pieces));
        // Each case gets its own port and listener, so blocks and leftovers from one case cannot
        // carry into the next.
        FakeSerial fresh;
        fresh.setPortOpen(true);
        Listener listener(fresh);
        const std::size_t total = std::accumulate(c.pieces.begin(), c.pieces.end(), 0u);
        const Bytes line = counting(total);
        std::size_t at = 0;
        for (std::size_t piece : c.pieces) {
            fresh.deliver(Bytes(line.begin() + at, line.begin() + at + piece));
            at += piece;
            // Lets each piece's notifications run before the next piece arrives, so the blocks are
            // taken in the order the pieces came.
            settle();
        }
        ASSERT_EQ(listener.blocks.size(), c.blocks);
        for (std::size_t i = 0; i < c.blocks; ++i)
            EXPECT_EQ(listener.blocks[i],
                      Bytes(line.begin() + 32 * i, line.begin() + 32 * (i + 1)));
        // Every byte not handed over stays buffered: the total minus 32 per block, e.g. 70 - 64 =
        // 6.
        EXPECT_EQ(fresh.inBufferCount(), static_cast<int>(total - 32 * c.blocks));
    }
}

TEST_F(Component, AnUnreadBlockIsNotAnnouncedAgainUntilMoreArrives)
{
    // With reading turned off, 64 bytes sit in the buffer as two whole blocks but raise only one
    // Receive; a single further byte raises the second, and all 65 bytes are kept.
    Listener listener(com, false);
    com.deliver(counting(64));
    settle();
    EXPECT_EQ(listener.count(CommEvent::Receive), 1);
    com.deliver(counting(1));
    settle();
    EXPECT_EQ(listener.count(CommEvent::Receive), 2);
    EXPECT_EQ(com.inBufferCount(), 65);
}

TEST_F(Component, InputBufferHolds1024BytesAndReportsTheOverflow)
{
    Listener listener(com, false);
    // 1100 bytes against a 1024-byte buffer: the extra 76 are dropped, and the loss is reported by
    // exactly one RxOverflow.
    com.deliver(counting(1000));
    com.deliver(counting(100));
    settle();
    EXPECT_EQ(com.inBufferCount(), MSCom::InBufferSize);
    EXPECT_EQ(listener.count(CommEvent::RxOverflow), 1);
}

TEST_F(Component, ClosingDiscardsWaitingBytesAndTheirNotifications)
{
    Listener listener(com);
    com.deliver(counting(40));
    // Closing between the delivery and settle() drops both the 40 bytes and their pending
    // notification; bytes delivered while the port is closed are not kept either, so the buffer is
    // empty after reopening.
    com.setPortOpen(false); // before the notification ran
    com.deliver(counting(40));
    settle();
    EXPECT_TRUE(listener.events.empty());
    com.setPortOpen(true);
    EXPECT_EQ(com.inBufferCount(), 0);
}

TEST_F(Component, AHandlerThatClosesThePortEndsTheRun)
{
    // This handler is connected before the listener, so it runs first on the first notification;
    // 96 bytes are three blocks, yet only one Receive gets through.
    QObject::connect(&com, &MSCom::OnComm, [this] { com.setPortOpen(false); });
    Listener listener(com, false);
    com.deliver(counting(96));
    settle();
    EXPECT_EQ(listener.count(CommEvent::Receive), 1);
}

TEST_F(Component, TakeAllInputEmptiesTheBuffer)
{
    com.deliver(counting(50));
    EXPECT_EQ(com.takeAllInput(), counting(50));
    EXPECT_EQ(com.inBufferCount(), 0);
}

TEST_F(Component, OutputSendsTheFrameUnchangedOrReportsAFullBuffer)
{
    const protocol::HostFrame frame{0xAA, 0x02, 0x09, 0x12, 0x34, 0xFB};
    EXPECT_TRUE(com.output(frame));
    EXPECT_EQ(com.outputs(), std::vector<protocol::HostFrame>{frame});

    Listener listener(com);
    // This leaves 5 free bytes for a 6-byte frame, so output() refuses the frame, nothing is added
    // to the recorded outputs, and a single TxFull is raised.
    com.setOutputBacklog(MSCom::OutBufferSize - 5);
    // The caller is told the frame did not leave, so that it counts nothing as sent.
    EXPECT_FALSE(com.output(frame));
    settle();
    EXPECT_EQ(com.outputs().size(), 1u);
    EXPECT_EQ(listener.events, std::vector<std::int16_t>{CommEvent::TxFull});
}

TEST_F(Component, MisuseRaisesCommErrors)
{
    EXPECT_THROW(com.setPortOpen(true), CommError); // already open
    EXPECT_THROW(com.setCommPort(2), CommError);    // while open
    com.setPortOpen(false);
    com.setPortOpen(false); // closing a closed port is no error
    EXPECT_THROW((void)com.output(protocol::commandFrame(protocol::kCmdWrite)), CommError);
    EXPECT_THROW(com.input(), CommError);
    EXPECT_THROW(com.takeAllInput(), CommError);
    // Only 1 to 8 are accepted: 0, 9 and -1 throw, while both ends of the range are stored as
    // given.
    for (std::int16_t bad : {0, 9, -1})
        EXPECT_THROW(com.setCommPort(bad), CommError) << bad;
    for (std::int16_t good : {1, 8}) {
        com.setCommPort(good);
        EXPECT_EQ(com.commPort(), good);
    }
    // Once an open failure is set, the next open throws and the port stays closed.
    com.setOpenFailure(QStringLiteral("busy"));
    EXPECT_THROW(com.setPortOpen(true), CommError);
    EXPECT_FALSE(com.portOpen());
}

TEST_F(Component, ALostDeviceClosesThePortAndIsReportedOnce)
{
    Listener listener(com);
    com.deliver(counting(40));
    // Losing the device closes the port at once; a second loss raises nothing new, and the 40
    // bytes that were waiting raise no Receive.
    com.loseDevice();
    EXPECT_FALSE(com.portOpen());
    com.loseDevice();
    settle();
    EXPECT_EQ(listener.events, std::vector<std::int16_t>{CommEvent::DeviceLost});
}

TEST(CommEvents, ReactionsAndMessages)
{
    struct Case
    {
        std::int16_t code;
        CommReaction reaction;
    };
    const Case cases[] = {
        {2, CommReaction::Receive},    {1002, CommReaction::Message}, {1003, CommReaction::Message},
        {1006, CommReaction::Message}, {1009, CommReaction::Message}, {1010, CommReaction::Message},
        {1011, CommReaction::Message}, {1004, CommReaction::Reset},   {1008, CommReaction::Reset},
        {1012, CommReaction::Reset},   {1, CommReaction::Nothing},    {3, CommReaction::Nothing},
        {1001, CommReaction::Nothing}, {1005, CommReaction::Nothing}, {1007, CommReaction::Nothing},
    };
    // A message text exists for a code exactly when that code's reaction is Message; every other
    // reaction has an empty text.
    for (const Case &c : cases) {
        EXPECT_EQ(commReaction(c.code), c.reaction) << c.code;
        EXPECT_EQ(commMessage(c.code).isEmpty(), c.reaction != CommReaction::Message) << c.code;
    }
}

TEST(PortNumber, TextToNumber)
{
    EXPECT_EQ(parsePortNumber(QStringLiteral("1")), 1);
    EXPECT_EQ(parsePortNumber(QStringLiteral(" 8 ")), 8);
    // Spaces around the number are trimmed. The parser does not enforce 1 to 8, since setCommPort
    // does that, but every rejected input still gets a description naming that range.
    EXPECT_EQ(parsePortNumber(QStringLiteral("12")), 12); // the range is the component's
    for (const char *bad : {"", "  ", "abc", "COM1", "1.5", "99999"}) {
        try {
            parsePortNumber(QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const CommError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("1 to 8"))) << bad;
        }
    }
}

class Resolver : public ::testing::Test
{
protected:
    // The temporary directory serves as the configuration home, with the ports folder created
    // empty, so only the links a test makes exist.
    Resolver() : resolver(dir.path()) { QDir(dir.path()).mkpath(QStringLiteral("orvane/ports")); }
    QTemporaryDir dir;
    PortResolver resolver;
};

TEST_F(Resolver, LinkInTheConfigFolderElseTheUsbAdapter)
{
    const QString link = dir.path() + QStringLiteral("/orvane/ports/com2");
    const QString dangling = dir.path() + QStringLiteral("/orvane/ports/com5");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/gone"), dangling));

    // With no link for a port, port n maps to /dev/ttyUSB(n-1). A link in the ports folder is
    // returned as its own path, even when its target is gone, as for com5.
    EXPECT_EQ(resolver.device(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(resolver.device(2), link);
    EXPECT_EQ(resolver.device(5), dangling);
    EXPECT_EQ(resolver.device(8), QStringLiteral("/dev/ttyUSB7"));

    // The tooltip has one line per port, eight in all: a linked port shows an arrow to its target,
    // and a dangling link ends in "(missing)".
    const QStringList lines = portToolTip(resolver).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1: /dev/ttyUSB0")));
    EXPECT_EQ(lines[1], QStringLiteral("2: %1 \u2192 /dev/null").arg(link));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("5: %1").arg(dangling)));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("(missing)")));
}

TEST_F(Resolver, WhatEachPortLeadsToNow)
{
    const QString file = dir.path() + QStringLiteral("/device");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString link = dir.path() + QStringLiteral("/orvane/ports/com3");
    const QString dangling = dir.path() + QStringLiteral("/orvane/ports/com4");
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/gone"), dangling));

    const PortTarget linked = portTarget(resolver, 3, {});
    EXPECT_EQ(linked.device, link);
    EXPECT_TRUE(linked.present);
    // A present link reports its target's canonical path, so any chain of links is followed to the
    // real file.
    EXPECT_EQ(linked.resolved, QFileInfo(file).canonicalFilePath());

    const PortTarget gone = portTarget(resolver, 4, {});
    EXPECT_EQ(gone.device, dangling);
    EXPECT_FALSE(gone.present);

    // A link made after the first look is seen at the next.
    EXPECT_FALSE(portTarget(resolver, 6, {}).device.contains(QStringLiteral("com6")));
    // Port 6 had no link at the first look; after the link is made, the next call finds it, so
    // nothing from the earlier lookup is reused.
    ASSERT_TRUE(QFile::link(file, dir.path() + QStringLiteral("/orvane/ports/com6")));
    EXPECT_TRUE(portTarget(resolver, 6, {}).present);
}

TEST(PortMenu, ItemTextsSayWhatEachNumberMeans)
{
    struct Case
    {
        int port;
        PortTarget target;
        const char *text;
    };
    // From the cases: with a present device, the text shows its description, with the serial in
    // parentheses only when one is known, or else the resolved path; with an absent device, it
    // shows the device path followed by "(absent)".
    const Case cases[] = {
        {1,
         {QStringLiteral("/home/u/.config/orvane/ports/com1"), true, QStringLiteral("/dev/ttyUSB0"),
          QStringLiteral("FT232R USB UART"), QStringLiteral("A50285BI")},
         "1 \u2014 FT232R USB UART (A50285BI)"},
        {2, {QStringLiteral("/dev/ttyUSB1"), false, {}, {}, {}}, "2 \u2014 /dev/ttyUSB1 (absent)"},
        {3,
         {QStringLiteral("/cfg/orvane/ports/com3"), true, QStringLiteral("/dev/pts/4"), {}, {}},
         "3 \u2014 /dev/pts/4"},
        {4,
         {QStringLiteral("/dev/ttyUSB3"),
          true,
          QStringLiteral("/dev/ttyUSB3"),
          QStringLiteral("USB2.0-Serial"),
          {}},
         "4 \u2014 USB2.0-Serial"},
        {5,
         {QStringLiteral("/cfg/orvane/ports/com5"), false, {}, {}, {}},
         "5 \u2014 /cfg/orvane/ports/com5 (absent)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(portMenuText(c.port, c.target), QString::fromUtf8(c.text));
}

TEST(ResolverEnvironment, XdgConfigHomeWhenAbsoluteElseHomeConfig)
{
    // An absolute XDG_CONFIG_HOME is used as given. A relative value falls back to the home
    // folder's .config, and so does an empty value, which is where the port links are then looked
    // up.
    const harness::ScopedEnv configHome("XDG_CONFIG_HOME", "/srv/cfg");
    EXPECT_EQ(PortResolver::fromEnvironment().configHome(), QStringLiteral("/srv/cfg"));
    configHome.set("relative/cfg");
    EXPECT_EQ(PortResolver::fromEnvironment().configHome(),
              QDir::homePath() + QStringLiteral("/.config"));
    configHome.set(QByteArray());
    EXPECT_EQ(PortResolver::fromEnvironment().linkPath(3),
              QDir::homePath() + QStringLiteral("/.config/orvane/ports/com3"));
}

TEST(OpenFailure, ClassifiedFromTheErrorAndTheDevice)
{
    struct Case
    {
        QSerialPort::SerialPortError error;
        DeviceProbe probe;
        OpenFailure expected;
    };
    const DeviceProbe missing{};
    const DeviceProbe forbidden{true, false, true};
    const DeviceProbe serial{true, true, true};
    const DeviceProbe plainFile{true, true, false};
    const DeviceProbe nullDevice{true, true, true, false}; // /dev/null: no terminal
    // DeviceNotFoundError means NoDevice whatever the probe finds. PermissionError is split by the
    // probe: PermissionDenied when the probe finds it forbidden, InUse when it looks like a serial
    // device. A probe showing a non-serial file or a device with no terminal gives NotSerial.
    const Case cases[] = {
        {QSerialPort::DeviceNotFoundError, missing, OpenFailure::NoDevice},
        {QSerialPort::DeviceNotFoundError, serial, OpenFailure::NoDevice}, // node without adapter
        {QSerialPort::PermissionError, forbidden, OpenFailure::PermissionDenied},
        {QSerialPort::PermissionError, serial, OpenFailure::InUse},
        {QSerialPort::UnknownError, plainFile, OpenFailure::NotSerial},
        {QSerialPort::UnsupportedOperationError, plainFile, OpenFailure::NotSerial},
        {QSerialPort::UnknownError, serial, OpenFailure::Other},
        {QSerialPort::UnsupportedOperationError, nullDevice, OpenFailure::NotSerial},
        {QSerialPort::PermissionError, nullDevice, OpenFailure::InUse},
        {QSerialPort::OpenError, missing, OpenFailure::NoDevice},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyOpenFailure(c.error, c.probe), c.expected) << int(c.error);
}

TEST(OpenFailure, DescriptionsNameThePortTheDeviceAndWhatToDo)
{
    struct Case
    {
        OpenFailure why;
        QString hint;
    };
    const Case cases[] = {
        {OpenFailure::NoDevice, QStringLiteral("no such device")},
        {OpenFailure::PermissionDenied, QStringLiteral("'dialout' group")},
        {OpenFailure::InUse, QStringLiteral("in use by another program")},
        {OpenFailure::NotSerial, QStringLiteral("not a serial device")},
        {OpenFailure::Other, QStringLiteral("the system said")},
    };
    for (const Case &c : cases) {
        // Every description starts with the port number and device path; Other passes the system's
        // message through, so the hint checked for it is that message.
        const QString text = openFailureText(4, QStringLiteral("/dev/ttyUSB3"), c.why,
                                             QStringLiteral("the system said"));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Port 4 (/dev/ttyUSB3)"))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.hint)) << text.toStdString();
    }
}

} // namespace
