// The chart window's costs. BM_OpenHourDatalog: a datalog of one hour at the line's rate
// (108,000 rows) read, charted and painted; the target is under 500 ms.
// BM_OpenLargeDatalogInTheBackground: a datalog of about 100 MB opened as the Open button does,
// on a thread of its own; "window_blocked_max_ms" is the longest the window's thread went
// without handling its events meanwhile, the charts' first paint included, and
// "window_busy_max_ms" the most CPU time it spent in one go (on a busy machine the first also
// counts the time other programs had the CPU). BM_LiveRedraw: one
// refresh of the shown live charts with half an hour of history, at each span; the window
// redraws every ChartWindow::refreshInterval() while frames come, so the CPU share of one core
// the charts take is the figure "cpu_share_pct". The history's memory is the counter
// "history_MB"; what the process's resident memory grew by with the chart window made, filled
// and drawn, "charts_rss_MB".
#include "logic/charthistory.h"
#include "record/datalogcsv.h"
#include "support/windowharness.h"
#include "workshop/chartwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <utility>

namespace {

// The CPU time the calling thread has used, in ns.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The resident memory of this process, in bytes, as the kernel counts it.
double residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

constexpr int kHourRows = 3600 * logic::kLineFramesPerSecond;

// Values that move as an engine's do, so that every pixel column has something to draw.
logic::LiveValues liveAt(int i)
{
    const double t = i / 30.0;
    logic::LiveValues live;
    live.engineSpeed = 900 + 600 * std::sin(t / 7) + 50 * std::sin(t * 3);
    live.throttle = 0.6 + 0.4 * std::sin(t / 11);
    live.o2 = 0.45 + 0.4 * std::sin(t * 2.1);
    live.manifoldPressure = 40 + 20 * std::sin(t / 7);
    live.coolantTemperature = static_cast<float>(80 + 5 * std::sin(t / 600));
    live.airTemperature = static_cast<float>(25 + 2 * std::sin(t / 900));
    live.cylinderMask = 0xFF;
    return live;
}

struct Setup
{
    ControlLoader controls{QStringLiteral(TARVIL_LIBRARY_PATH)};
    FakeSerial *line = nullptr;
    RecordingMessageSink boxes;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ChartWindow> charts;

    double residentBeforeCharts = 0;

    bool make(benchmark::State &state)
    {
        QString error;
        window = harness::buildWindow(controls, harness::fakeLineServices(line, boxes), &error);
        if (!window) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        residentBeforeCharts = residentBytes();
        charts = std::make_unique<ChartWindow>(*window);
        charts->showAndRaise();
        if (!QTest::qWaitForWindowExposed(charts.get())) {
            state.SkipWithError("the chart window was never shown");
            return false;
        }
        return true;
    }

    // What the screen gets: the plot painted now, not at the event loop's leisure.
    void paint() const { charts->refresh(); }
};

void BM_OpenHourDatalog(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hour.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the datalog");
            return;
        }
        const QDateTime start(QDate(2024, 5, 17), QTime(14, 0));
        file.write(datalogHeaderRecord());
        for (int i = 0; i < kHourRows; ++i)
            file.write(datalogValueRecord(start.addMSecs(i * 1000 / 30), i / 30.0, liveAt(i)));
    }
    Setup s;
    if (!s.make(state))
        return;
    for (auto _ : state) {
        QString error;
        if (!s.charts->openDatalog(path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        s.paint();
    }
    state.counters["rows"] = kHourRows;
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_OpenHourDatalog)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenLargeDatalogInTheBackground(benchmark::State &state)
{
    constexpr qint64 kFileBytes = 100LL * 1000 * 1000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.csv"));
    qint64 rows = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the datalog");
            return;
        }
        const QDateTime start(QDate(2024, 5, 17), QTime(6, 0));
        file.write(datalogHeaderRecord());
        QByteArray block;
        while (file.size() + block.size() < kFileBytes) {
            block += datalogValueRecord(start.addMSecs(rows * 1000 / 30), rows / 30.0,
                                        liveAt(static_cast<int>(rows)));
            ++rows;
            if (block.size() > 1024 * 1024)
                file.write(std::exchange(block, {}));
        }
        file.write(block);
    }
    Setup s;
    if (!s.make(state))
        return;
    double worstMs = 0;
    double busiestMs = 0;
    for (auto _ : state) {
        // A timer due at every turn of the event loop: the gaps between its calls are the times
        // the window's thread was busy with something else.
        // The CPU time the thread used between two calls is the time it was busy; the wall
        // clock's gap also counts the time the system ran other programs instead.
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        qint64 lastCpu = threadCpuNs();
        qint64 busiest = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            longest = std::max(longest, now - last);
            busiest = std::max(busiest, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        });
        QEventLoop loop;
        bool opened = false;
        const auto finished =
            QObject::connect(s.charts.get(), &ChartWindow::openingFinished, [&](bool ok) {
                opened = ok;
                // The first paint of the log follows.
                QTimer::singleShot(200, &loop, &QEventLoop::quit);
            });
        clock.start();
        tick.start();
        s.charts->beginOpening(path);
        loop.exec();
        QObject::disconnect(finished);
        if (!opened) {
            state.SkipWithError("the datalog was not opened");
            return;
        }
        worstMs = std::max(worstMs, static_cast<double>(longest) / 1e6);
        busiestMs = std::max(busiestMs, static_cast<double>(busiest) / 1e6);
        s.charts->followLive();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
    state.counters["window_blocked_max_ms"] = worstMs;
    state.counters["window_busy_max_ms"] = busiestMs;
}
BENCHMARK(BM_OpenLargeDatalogInTheBackground)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiveRedraw(benchmark::State &state)
{
    Setup s;
    if (!s.make(state))
        return;
    // Half an hour of live frames, as the receive path hands them over.
    qint64 ms = 0;
    s.charts->setClocks({[&ms] { return ms; }, {}});
    LinkState &link = s.window->linkState();
    link.modelCode = 6;
    logic::LiveFrame live;
    EcuFrameBytes &frame = live.bytes;
    frame[0] = 0xFF;
    int i = 0;
    const auto feed = [&] {
        // A speed that moves: the period word of the frame.
        const int period = 4096 + static_cast<int>(1000 * std::sin(i / 200.0));
        frame[15] = static_cast<std::uint8_t>(period / 256);
        frame[14] = static_cast<std::uint8_t>(period % 256);
        frame[1] = 6;
        frame[19] = 0xFF;
        ms = static_cast<qint64>(i) * 1000 / 30;
        ++i;
        // The values the receive path would have decoded: a speed that moves, the rest still.
        live.values.engineSpeed = logic::engineSpeed(frame, link.modelCode);
        emit s.window->events().liveFrame(live);
    };
    for (std::size_t n = 0; n < logic::kLiveHistoryCapacity; ++n)
        feed();
    s.charts->setSpan(static_cast<int>(state.range(0)));
    s.paint();
    // The chart window with half an hour of history, drawn, over the window alone.
    state.counters["charts_rss_MB"] = (residentBytes() - s.residentBeforeCharts) / 1e6;
    for (auto _ : state) {
        // The frames of one refresh interval, then the refresh.
        for (int f = 0; f < s.charts->refreshInterval() * logic::kLineFramesPerSecond / 1000; ++f)
            feed();
        s.paint();
    }
    state.counters["points"] = static_cast<double>(s.charts->drawnPoints(0).size());
    state.counters["history_MB"] = static_cast<double>(s.charts->liveHistory().memoryBytes()) / 1e6;
    // Seconds of CPU per refresh, times refreshes per second, in per cent.
    state.counters["cpu_share_pct"] = benchmark::Counter(
        s.charts->refreshInterval() / 1000.0 / 100.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LiveRedraw)->Arg(30)->Arg(60)->Arg(300)->Arg(1800)->Unit(benchmark::kMillisecond);

} // namespace
