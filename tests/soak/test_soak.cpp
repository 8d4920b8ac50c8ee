// The window against the simulator streaming as fast as the window reads, for 100,000 frames,
// with one frame in a hundred damaged (stray bytes before it, a bad trailer, a byte lost, a
// byte added). The simulator holds each frame back while a block still waits unread, so the
// stream adapts to the machine: quick on a quiet one, slower on a busy one, and never far
// ahead of the window. Every few thousand frames the test edits a slider, so that the
// simulator's log shows parameter frames the test caused, and only those.

#include "soakwindow.h"

#include "host/dispids.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>

#include <csignal>
#include <iostream>

namespace {

constexpr int kFrames = 100000;
constexpr int kWarmUp = 20000;
constexpr int kSampleEvery = 10000;
constexpr int kEditEvery = 5000;
constexpr int kDeadlineMs = 280000; // within ctest's 300 s in scripts/test.sh
// The first block after Connect: generous, a busy machine may be slow to start the simulator's
// stream (the test presses Connect again after a time-out meanwhile).
constexpr int kFirstFrameMs = 60000;

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct SimLog
{
    int connects = 0;
    std::vector<QStringList> parameters; // the bytes of each parameter frame, in hex
    QStringList others;                  // any other line
};

SimLog readSimLog(const QString &path)
{
    SimLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(space);
        const QString kind = f.value(1);
        if (kind == QLatin1String("connect") && line.contains(QLatin1String("checksum=ok")))
            ++log.connects;
        else if (kind == QLatin1String("parameter") && line.contains(QLatin1String("checksum=ok")))
            log.parameters.push_back(f.mid(2, 6));
        else
            log.others << line;
    }
    return log;
}

} // namespace

TEST_F(SoakWindow, HundredThousandFramesWithFaults)
{
    Simulator sim(linkPath(), logPath(),
                  {QStringLiteral("--period"), QStringLiteral("0"), QStringLiteral("--no-pacing"),
                   QStringLiteral("--reader-paced"), QStringLiteral("--fault"),
                   QStringLiteral("garbage,trailer,drop,insert"), QStringLiteral("--fault-every"),
                   QStringLiteral("100")});
    ASSERT_TRUE(sim.isRunning()) << sim.error().toStdString();

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runConnected([&] { return identified(); }, kFirstFrameMs))
        << "no frame within " << kFirstFrameMs / 1000 << " s of Connect";

    ControlHandle *slider = form().VSc;
    int edits = 0;
    long rssAtWarmUp = 0;
    long rssHighest = 0;
    std::vector<long> samples;
    for (int target = kEditEvery; target <= kFrames; target += kEditEvery) {
        const bool reached =
            runConnected([&] { return blocks >= target; },
                         static_cast<int>(std::max<qint64>(kDeadlineMs - clock.elapsed(), 1)));
        ASSERT_TRUE(reached) << "only " << blocks << " frames in " << kDeadlineMs / 1000 << " s";

        if (target % kSampleEvery == 0) {
            const long rss = residentKiB();
            samples.push_back(rss);
            if (target == kWarmUp)
                rssAtWarmUp = rss;
            else if (target > kWarmUp)
                rssHighest = std::max(rssHighest, rss);
        }
        if (target < kFrames) {
            // An edit of Ad/RPM (position 3): staged while the slider has the focus, sent with
            // the next accepted frame.
            harness::focusControl(slider);
            runFor(10);
            ASSERT_TRUE(slider->put(dispid::SliderValue, tarvil::Variant(90 + edits % 20)));
            ++edits;
            runFor(20);
            form().Text1->setFocus();
        }
    }
    const qint64 elapsed = clock.elapsed();
    // The last turn may have pressed Connect: its command still waits on the line, and the
    // simulator, told to stop, ends without reading what waits. It is heard first.
    const bool allHeard =
        runUntil([&] { return readSimLog(logPath()).connects >= connectsSent; }, kFirstFrameMs);
    sim.stop(SIGTERM);

    // Overflowing the input buffer is the one fault the accelerated stream may cause.
    expectResetsOnlyAfterSilenceOr({logic::LossCause::InputOverflow});
    const int timeouts = resetsBy(logic::LossCause::ReplyTimeout);
    const int overflows = resetsBy(logic::LossCause::InputOverflow);

    std::cout << "soak: " << blocks << " frames in " << elapsed / 1000.0 << " s ("
              << qRound(blocks * 1000.0 / elapsed) << " frames/s), longest gap " << longestGapMs
              << " ms; resets: " << timeouts << " after silence, " << overflows
              << " after overflow, " << resets.size() - timeouts - overflows
              << " other; Connect pressed " << connects << " times\n"
              << "soak: VmRSS KiB every " << kSampleEvery << " frames:";
    for (long s : samples)
        std::cout << ' ' << s;
    std::cout << "; growth after warm-up " << rssHighest - rssAtWarmUp << " KiB\n";
    RecordProperty("frames_per_second",
                   QString::number(qRound(blocks * 1000.0 / elapsed)).toStdString());
    RecordProperty("timeout_resets", std::to_string(timeouts));
    RecordProperty("overflow_resets", std::to_string(overflows));
    RecordProperty("rss_growth_kib", QString::number(rssHighest - rssAtWarmUp).toStdString());

    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().second.toStdString();
    // Memory flat after warm-up: a leak of even a few dozen bytes per frame would pass this.
    EXPECT_LT(rssHighest - rssAtWarmUp, 4096) << "resident memory grows with the frames";

    const SimLog log = readSimLog(logPath());
    // Every press sent its command (a failed Connect would have shown a box), and the
    // simulator heard each one.
    EXPECT_EQ(connectsSent, connects);
    EXPECT_TRUE(allHeard) << "a connect command went to the device and never arrived";
    EXPECT_EQ(log.connects, connectsSent);
    EXPECT_TRUE(log.others.isEmpty()) << log.others.join(QLatin1Char('\n')).toStdString();
    // Every parameter frame is one of the test's edits: Ad/RPM, two bytes at position 3. An
    // edit still pending when the link was reset is dropped with it.
    for (const QStringList &bytes : log.parameters) {
        EXPECT_EQ(bytes.value(1), QStringLiteral("02"));
        EXPECT_EQ(bytes.value(2), QStringLiteral("03"));
    }
    if (resets.empty())
        EXPECT_EQ(static_cast<int>(log.parameters.size()), edits);
    else
        EXPECT_LE(static_cast<int>(log.parameters.size()), edits);
}
