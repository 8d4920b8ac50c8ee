// The simulator's device vanishes under the open port a hundred times (the process killed:
// politely, so that it removes its link, or at once, so that the link dangles) and comes back;
// after each return the user presses Connect. The link must come back every time, the window
// must not spin while the device is gone, and no descriptor may be left behind.

#include "soakwindow.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <iostream>

#include <sys/resource.h>

namespace {

constexpr int kCycles = 100;
constexpr int kIdleMs = 50;
// Generous limits: a busy machine may be slow to start the simulator or to run the window.
constexpr int kComeBackMs = 60000;
constexpr int kNoticeMs = 30000;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Open descriptors, but for the wake-up descriptor each of Qt's worker threads holds: the
// global thread pool starts and ends its threads as it sees fit, whatever the link does.
int openDescriptors()
{
    const QFileInfoList all =
        QDir(QStringLiteral("/proc/self/fd"))
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const QFileInfo &fd) {
        return !fd.symLinkTarget().endsWith(QStringLiteral("anon_inode:[eventfd]"));
    }));
}

} // namespace

TEST_F(SoakWindow, HundredUnplugCycles)
{
    // Three times the line's rate, but never ahead of a window the machine holds up.
    const QStringList pace{QStringLiteral("--period"), QStringLiteral("10"),
                           QStringLiteral("--no-pacing"), QStringLiteral("--reader-paced")};
    double goneCpu = 0;
    double goneWall = 0;
    qint64 slowestLoss = 0;
    int descriptorsBefore = -1;

    for (int cycle = 0; cycle <= kCycles; ++cycle) {
        // Cycle 0 warms up: whatever the first connection opens for good is counted before.
        if (cycle == 1)
            descriptorsBefore = openDescriptors();
        SCOPED_TRACE(cycle);
        Simulator sim(linkPath(), logPath(), pace);
        ASSERT_TRUE(sim.isRunning()) << sim.error().toStdString();

        // Connect, and again should the reply time-out expire before the first block.
        ASSERT_TRUE(runConnected([&] { return identified(); }, kComeBackMs))
            << "the link did not come back";
        ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().second.toStdString();

        QElapsedTimer wall;
        wall.start();
        const double cpuAtLoss = cpuSeconds();
        sim.stop(cycle % 2 ? SIGKILL : SIGTERM);
        ASSERT_TRUE(
            runUntil([&] { return !identified() && !window->serial().portOpen(); }, kNoticeMs))
            << "the window did not notice that the device went away";
        slowestLoss = std::max(slowestLoss, wall.elapsed());
        runFor(kIdleMs);
        goneCpu += cpuSeconds() - cpuAtLoss;
        goneWall += wall.elapsed() / 1000.0;
    }
    const int descriptorsAfter = openDescriptors();

    std::cout << "unplug: " << kCycles << " cycles; with the device gone the window used "
              << goneCpu << " s of CPU in " << goneWall << " s ("
              << qRound(100 * goneCpu / goneWall) << " %); slowest loss noticed after "
              << slowestLoss << " ms; descriptors " << descriptorsBefore << " -> "
              << descriptorsAfter << "\n";
    RecordProperty("cpu_share_percent_while_gone",
                   QString::number(qRound(100 * goneCpu / goneWall)).toStdString());
    EXPECT_EQ(descriptorsAfter, descriptorsBefore) << "descriptors leak across unplug cycles";
    // A window spinning on a dead descriptor would use the whole of the time.
    EXPECT_LT(goneCpu, 0.25 * goneWall) << "the window keeps busy while the device is gone";
    EXPECT_TRUE(boxes.boxes.empty());
    // The device going away is the one fault here.
    expectResetsOnlyAfterSilenceOr({logic::LossCause::DeviceLost, logic::LossCause::ReopenFailed});
}
