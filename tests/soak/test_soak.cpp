// The window against the simulator streaming a frame every millisecond (30 times the line's
// rate; back to back, the frames would outrun the window's 1024-byte input buffer, which then
// overflows and resets the link as designed), for 100,000 frames, with one frame in a hundred
// damaged (stray bytes before it, a bad trailer, a byte lost, a byte added). Every few thousand
// frames the test edits a slider, so that the simulator's log shows parameter frames the test
// caused, and only those.

#include "soakwindow.h"

#include "link/dispids.h"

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
// The reply time-out: a reset is only right after this long without a received block. The
// margin covers timer slack.
constexpr int kResetAfterMs = 190;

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
                  {QStringLiteral("--period"), QStringLiteral("1"), QStringLiteral("--no-pacing"),
                   QStringLiteral("--fault"), QStringLiteral("garbage,trailer,drop,insert"),
                   QStringLiteral("--fault-every"), QStringLiteral("100")});
    ASSERT_TRUE(sim.isRunning()) << sim.error().toStdString();

    QElapsedTimer clock;
    clock.start();
    int received = 0;
    qint64 lastReceive = 0;
    qint64 longestGap = 0;
    QObject::connect(&window->serial(), &MSCom::OnComm, window.get(), [&] {
        if (window->serial().commEvent() != CommEvent::Receive)
            return;
        longestGap = std::max(longestGap, clock.elapsed() - lastReceive);
        lastReceive = clock.elapsed();
        ++received;
    });
    // A reset of the link while blocks keep coming is a fault. Two resets are the link doing its
    // job: after a real silence (the machine too busy to run the simulator), and after an
    // overflow of the input buffer, when the accelerated line outran the window (which the real
    // line, at 9600 baud, cannot do).
    std::vector<qint64> resetGaps;
    int overflowResets = 0;
    HideCounter resets([&] {
        // Inside the notification that caused it, if one did.
        if (window->serial().commEvent() == CommEvent::RxOverflow &&
            clock.elapsed() - lastReceive < kResetAfterMs)
            ++overflowResets;
        else
            resetGaps.push_back(clock.elapsed() - lastReceive);
    });
    form().Pic1->installEventFilter(&resets);
    int reconnects = 0;
    const auto linkDown = [&] { return !window->serial().portOpen() && !form().Tim->isActive(); };

    form().Cmd_Start->click();
    ASSERT_TRUE(runUntil([&] { return identified(); }, 5000)) << "no frame after Connect";

    ControlHandle *slider = form().VSc;
    int edits = 0;
    long rssAtWarmUp = 0;
    long rssHighest = 0;
    std::vector<long> samples;
    for (int target = kEditEvery; target <= kFrames; target += kEditEvery) {
        const bool reached = runUntil(
            [&] {
                if (linkDown()) {
                    ++reconnects;
                    form().Cmd_Start->click();
                }
                return received >= target;
            },
            static_cast<int>(std::max<qint64>(kDeadlineMs - clock.elapsed(), 1)));
        ASSERT_TRUE(reached) << "only " << received << " frames in " << kDeadlineMs / 1000 << " s";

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
    sim.stop(SIGTERM);

    std::cout << "soak: " << received << " frames in " << elapsed / 1000.0 << " s ("
              << qRound(received * 1000.0 / elapsed) << " frames/s), longest gap " << longestGap
              << " ms, resets after silence " << resetGaps.size() << ", after overflow "
              << overflowResets << ", reconnects " << reconnects << "\n"
              << "soak: VmRSS KiB every " << kSampleEvery << " frames:";
    for (long s : samples)
        std::cout << ' ' << s;
    std::cout << "; growth after warm-up " << rssHighest - rssAtWarmUp << " KiB\n";
    RecordProperty("frames_per_second",
                   QString::number(qRound(received * 1000.0 / elapsed)).toStdString());
    RecordProperty("overflow_resets", std::to_string(overflowResets));
    RecordProperty("rss_growth_kib", QString::number(rssHighest - rssAtWarmUp).toStdString());

    for (qint64 gap : resetGaps)
        EXPECT_GE(gap, kResetAfterMs) << "the link was reset while blocks kept coming";
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().second.toStdString();
    // Memory flat after warm-up: a leak of even a few dozen bytes per frame would pass this.
    EXPECT_LT(rssHighest - rssAtWarmUp, 4096) << "resident memory grows with the frames";

    const SimLog log = readSimLog(logPath());
    EXPECT_EQ(log.connects, 1 + reconnects);
    EXPECT_TRUE(log.others.isEmpty()) << log.others.join(QLatin1Char('\n')).toStdString();
    // Every parameter frame is one of the test's edits: Ad/RPM, two bytes at position 3. An
    // edit still pending when the link was reset is dropped with it.
    for (const QStringList &bytes : log.parameters) {
        EXPECT_EQ(bytes.value(1), QStringLiteral("02"));
        EXPECT_EQ(bytes.value(2), QStringLiteral("03"));
    }
    if (resetGaps.empty() && overflowResets == 0)
        EXPECT_EQ(static_cast<int>(log.parameters.size()), edits);
    else
        EXPECT_LE(static_cast<int>(log.parameters.size()), edits);
}
