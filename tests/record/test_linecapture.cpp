// The line capture on the fake serial line: what the component received and sent, in order,
// in the capture format, and nothing changes for the component.
#include "capture/lineformat.h"
#include "protocol/frames.h"
#include "record/linecapture.h"
#include "support/fakeserial.h"
#include "support/unwritable.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using capture::Block;
using capture::Direction;

// Checks that a line capture attached to a fake serial line writes what was sent and received, in
// order, to a capture file that the capture parser reads back, while the line itself behaves as
// before. Each test attaches a LineCapture to a FakeSerial, drives the line with outputs and
// deliveries, and then reads the file through fileText and blocksIn. Only traffic between start
// and stop is expected in the file. kPatienceMs bounds the wait for the asynchronous failure
// signal.
constexpr int kPatienceMs = 20000;

// Each int is narrowed to uint8_t, so values above 255 would wrap.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Values count up from first and wrap modulo 256, so run(1100, 0) cycles through 0 to 255 more
// than four times.
std::vector<std::uint8_t> run(std::size_t n, int first)
{
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(first + static_cast<int>(i));
    return out;
}

std::vector<std::uint8_t> frameBytes(const protocol::HostFrame &f)
{
    return {f.begin(), f.end()};
}

// Returns an empty string when the file cannot be opened, so the checks that follow fail instead
// of throwing.
std::string fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// A parse error becomes a test failure naming its line, and the empty result makes any size
// assertion after it fail too.
std::vector<Block> blocksIn(const std::string &text)
{
    std::istringstream in(text);
    auto parsed = capture::parseCapture(in);
    if (auto *error = std::get_if<capture::CaptureError>(&parsed)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<std::vector<Block>>(parsed);
}

} // namespace

TEST(LineCapture, RecordsEveryBlockReceivedAndEveryFrameSent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.capture"));
    FakeSerial line;
    line.setCommPort(1);
    line.setPortOpen(true);
    (void)line.output(protocol::commandFrame(protocol::kCmdConnect)); // before the capture
    line.deliver(run(5, 0x10));
    line.takeAllInput();

    std::vector<std::uint8_t> taken;
    {
        LineCapture capture(line);
        // A fixed clock makes the header timestamp predictable for the check on the file text.
        capture.setWallClock(
            [] { return QDateTime(QDate(2024, 5, 17), QTime(9, 30), QTimeZone(3600)); });
        QString error;
        ASSERT_TRUE(capture.start(path, &error)) << error.toStdString();
        EXPECT_TRUE(capture.isRunning());
        EXPECT_EQ(capture.path(), path);

        ASSERT_TRUE(line.output(protocol::commandFrame(protocol::kCmdConnect)));
        line.deliver(run(10, 0x55));
        line.deliver(run(22, 0x60));
        line.deliver(run(1100, 0)); // more than the input buffer holds: all of it came
        line.setOutputBacklog(MSCom::OutBufferSize);
        // The refused frame is neither counted in outputs() nor written as a Sent block.
        EXPECT_FALSE(line.output(protocol::commandFrame(protocol::kCmdWrite))); // TxFull
        line.setOutputBacklog(0);
        ASSERT_TRUE(line.output(protocol::parameterFrame(4, 3, protocol::ParamBytes{})));
        taken = line.takeAllInput();
        line.setPortOpen(false);
        // Nothing arrives while the port is closed, so no block may be recorded for it.
        line.deliver(run(8, 0x70)); // the port is closed: nothing comes in
        line.setPortOpen(true);
        line.deliver(bytes({0x55, 0x06}));

        capture.stop();
        EXPECT_FALSE(capture.isRunning());
        (void)line.output(protocol::commandFrame(protocol::kCmdSwitch)); // after the capture
        line.deliver(run(4, 0x20));
    } // what was captured is on the disk now

    // The component did its work as before: what it kept, and what it sent.
    std::vector<std::uint8_t> kept = run(10, 0x55);
    const auto second = run(22, 0x60);
    kept.insert(kept.end(), second.begin(), second.end());
    const auto third = run(1100, 0);
    // The first two deliveries already fill 10 + 22 = 32 bytes, so only InBufferSize - 32 bytes of
    // the third are kept, while the capture still records all 1100.
    kept.insert(kept.end(), third.begin(), third.begin() + (MSCom::InBufferSize - 32));
    EXPECT_EQ(taken, kept);
    // The four outputs are the connect before the capture, the connect during it, the parameter
    // frame and the switch after it; the refused write is not among them.
    EXPECT_EQ(line.outputs().size(), 4u);

    const std::string text = fileText(path);
    EXPECT_TRUE(text.starts_with("# Orvane line capture\n")) << text.substr(0, 200);
    // QTimeZone(3600) is a one-hour offset, so the clock appears with milliseconds and +01:00.
    EXPECT_NE(text.find("2024-05-17T09:30:00.000+01:00"), std::string::npos);
    const std::vector<Block> blocks = blocksIn(text);
    const std::vector<std::pair<Direction, std::vector<std::uint8_t>>> expected = {
        {Direction::Sent, frameBytes(protocol::commandFrame(protocol::kCmdConnect))},
        {Direction::Received, run(10, 0x55)},
        {Direction::Received, run(22, 0x60)},
        {Direction::Received, run(1100, 0)},
        {Direction::Sent, frameBytes(protocol::parameterFrame(4, 3, protocol::ParamBytes{}))},
        {Direction::Received, bytes({0x55, 0x06})},
    };
    ASSERT_EQ(blocks.size(), expected.size()) << text;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].direction, expected[i].first) << i;
        EXPECT_EQ(blocks[i].bytes, expected[i].second) << i;
    }
}

TEST(LineCapture, CanBeStartedAgainOnAnotherFile)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.capture"));
    const QString second = dir.filePath(QStringLiteral("second.capture"));
    FakeSerial line;
    line.setPortOpen(true);
    {
        LineCapture capture(line);
        ASSERT_TRUE(capture.start(first, nullptr));
        line.deliver(bytes({1}));
        // Starting on a second file ends the first, so byte 2 may appear only in the second file.
        ASSERT_TRUE(capture.start(second, nullptr)); // the first stops
        line.deliver(bytes({2}));
    }
    const auto one = blocksIn(fileText(first));
    const auto two = blocksIn(fileText(second));
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(one[0].bytes, bytes({1}));
    EXPECT_EQ(two[0].bytes, bytes({2}));
}

TEST(LineCapture, AnUnwritableTargetIsRefused)
{
    QTemporaryDir dir;
    FakeSerial line;
    // One capture is reused for every target, so each refused start must leave it stopped and
    // ready for the next.
    LineCapture capture(line);
    for (const auto &target : harness::unwritableTargets(dir)) {
        SCOPED_TRACE(target.what);
        QString error;
        EXPECT_FALSE(capture.start(target.path, &error));
        EXPECT_FALSE(capture.isRunning());
        EXPECT_TRUE(error.contains(QString::fromLatin1(target.reason))) << error.toStdString();
    }
}

TEST(LineCapture, AFullDiskStopsTheCaptureAndNotTheLine)
{
    FakeSerial line;
    line.setPortOpen(true);
    LineCapture capture(line);
    QSignalSpy failures(&capture, &LineCapture::failed);
    ASSERT_TRUE(capture.start(harness::kFullDisk, nullptr));
    line.deliver(run(32, 0x55));
    // The write failure is reported through the failed signal, not by start, so the test waits for
    // it.
    ASSERT_TRUE(failures.wait(kPatienceMs));
    EXPECT_TRUE(failures.at(0).at(0).toString().startsWith(
        QStringLiteral("The line capture stopped: /dev/full cannot be written: No space left")))
        << failures.at(0).at(0).toString().toStdString();
    EXPECT_FALSE(capture.isRunning());

    // The line goes on as if nothing happened.
    EXPECT_TRUE(line.output(protocol::commandFrame(protocol::kCmdWrite)));
    line.deliver(run(32, 0x55));
    // 64 is the 32 bytes delivered while the capture was failing plus the 32 delivered after,
    // since nothing was taken in between.
    EXPECT_EQ(line.inBufferCount(), 64);
    EXPECT_EQ(line.outputs().size(), 1u);
    QCoreApplication::processEvents();
    // Running the event loop lets any further queued failure arrive; exactly one shows that the
    // stopped capture stays silent.
    EXPECT_EQ(failures.size(), 1);
}
