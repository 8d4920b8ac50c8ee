// How long a live frame takes from its last byte on the line to the window: the real window,
// with its real serial port, on a pseudo-terminal whose other end this program writes as a
// unit would. For each frame it notes when the write of the frame's last byte returned, when
// the receive path reported the frame decoded (every gauge holds its new Value by then), and
// when the repaint that shows the tachometer's new value was flushed to the window system
// (under X, once the X server has answered a round trip after it). It reports the median, the
// 99th percentile and the longest of each.
//
//   bench_latency [--frames N] [--feed per-byte|whole-frames|usb] [--model ign6|af606]
//                 [--period MS]
//
// Feeds: per-byte writes each byte at the line's rate (9600 baud), as a unit on a plain serial
// line; whole-frames writes each frame at once; usb writes every 16 ms what crossed the line
// meanwhile, as a USB adapter's latency timer does. scripts/measure-latency.sh runs it under a
// virtual X server.

#include "host/controlloader.h"
#include "link/serialport.h"
#include "support/recordingmessagesink.h"
#include "support/windowharness.h"
#include "window/form.h"
#include "window/linkevents.h"
#include "workshop/mainwindow.h"

#include "model/ecu.h"
#include "model/engine.h"
#include "protocol/frames.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
using Frame = std::vector<std::uint8_t>;

constexpr auto kByteTime =
    std::chrono::duration_cast<std::chrono::nanoseconds>(protocol::kByteTime);
constexpr auto kUsbLatency = std::chrono::milliseconds(16);

enum class Feed { PerByte, WholeFrames, Usb };

std::int64_t nanosSince(Clock::time_point origin, Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t - origin).count();
}

// Frames the simulated unit sends, the engine sweeping its range so that the tachometer's
// value text changes with every frame.
std::vector<Frame> unitFrames(ecusim::Unit unit, int count)
{
    ecusim::UnitConfig config;
    config.unit = unit;
    const ecusim::Ecu ecu(config);
    const ecusim::EngineTune tune = ecusim::tuneOf(ecu);
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const ecusim::EcuFrame f = ecu.liveFrame(ecusim::engineAt(i * 0.04, tune));
        frames.emplace_back(f.begin(), f.end());
    }
    return frames;
}

// The unit's end of the line: a pseudo-terminal whose other end the port opens. Its own
// handle on that other end keeps the raw settings between the port's opens.
class UnitEnd
{
public:
    UnitEnd()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        char name[256];
        if (ptsname_r(m_master, name, sizeof name) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (m_slave < 0 || tcgetattr(m_slave, &t) != 0)
            return;
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
    }
    ~UnitEnd()
    {
        for (int fd : {m_slave, m_master})
            if (fd >= 0)
                ::close(fd);
    }
    bool ok() const { return m_slave >= 0; }
    int fd() const { return m_master; }
    QString path() const { return m_path; }

    void write(const std::uint8_t *bytes, std::size_t n) const
    {
        while (n > 0) {
            const ssize_t w = ::write(m_master, bytes, n);
            if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{m_master, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            if (w <= 0)
                return;
            bytes += w;
            n -= static_cast<std::size_t>(w);
        }
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// Writes the frames as the feed gives them and notes when each frame's last byte was written.
void writeFrames(const UnitEnd &line, const std::vector<Frame> &frames, Feed feed,
                 std::chrono::nanoseconds period, Clock::time_point origin,
                 std::vector<std::int64_t> &lastByteAt, std::atomic<bool> &stop)
{
    // A line keeps its pace whatever the machine does; a writer that other programs hold up
    // would send late bytes in a rush, faster than any line. Real-time priority keeps it on time
    // where the system allows it.
    sched_param realTime{};
    realTime.sched_priority = 10;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) != 0)
        std::fprintf(stderr, "bench_latency: the writer runs without real-time priority\n");
    const auto start = Clock::now() + std::chrono::milliseconds(50);
    // USB: the adapter hands over at its ticks what has crossed the line by then.
    auto usbTick = start + kUsbLatency;
    std::vector<std::uint8_t> held;
    for (std::size_t k = 0; k < frames.size() && !stop; ++k) {
        const auto frameStart = start + period * static_cast<long>(k);
        const Frame &f = frames[k];
        if (feed == Feed::WholeFrames) {
            std::this_thread::sleep_until(frameStart);
            line.write(f.data(), f.size());
            lastByteAt[k] = nanosSince(origin, Clock::now());
            continue;
        }
        for (std::size_t i = 0; i < f.size(); ++i) {
            const auto crossed = frameStart + kByteTime * static_cast<long>(i + 1);
            if (feed == Feed::PerByte) {
                std::this_thread::sleep_until(crossed - kByteTime);
                line.write(&f[i], 1);
                continue;
            }
            while (usbTick < crossed) {
                std::this_thread::sleep_until(usbTick);
                if (!held.empty())
                    line.write(held.data(), held.size());
                held.clear();
                usbTick += kUsbLatency;
            }
            held.push_back(f[i]);
        }
        if (feed == Feed::Usb) {
            // The tick that carries the frame's last byte.
            std::this_thread::sleep_until(usbTick);
            line.write(held.data(), held.size());
            held.clear();
            usbTick += kUsbLatency;
        }
        lastByteAt[k] = nanosSince(origin, Clock::now());
    }
}

// Notes the end of each repaint that carried a new value of the tachometer.
class FlushWatch : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool update = event->type() == QEvent::UpdateRequest && receiver == window;
        if (update)
            gaugePainted = false;
        const bool handled = QApplication::notify(receiver, event);
        if (update && gaugePainted && pendingFrame >= 0) {
            confirmWithServer();
            flushedAt[static_cast<std::size_t>(pendingFrame)] = nanosSince(origin, Clock::now());
            pendingFrame = -1;
        }
        if (event->type() == QEvent::Paint && receiver == gauge)
            gaugePainted = true;
        return handled;
    }

    // Under X: a round trip, so the server has taken the image before the time is noted.
    void confirmWithServer()
    {
        if (!xcb)
            return;
        free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    }

    QObject *window = nullptr;
    QObject *gauge = nullptr;
    xcb_connection_t *xcb = nullptr;
    Clock::time_point origin;
    std::vector<std::int64_t> flushedAt;
    long pendingFrame = -1;
    bool gaugePainted = false;
};

struct Summary
{
    std::size_t count = 0;
    double p50 = 0, p99 = 0, max = 0; // milliseconds
};

Summary summarise(std::vector<double> ms)
{
    Summary s;
    s.count = ms.size();
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(std::ceil(q * ms.size())) - 1)];
    };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = ms.back();
    return s;
}

int fail(const QString &why)
{
    std::fprintf(stderr, "bench_latency: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    FlushWatch app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Latency from a frame's last byte to the window's new values."));
    options.addHelpOption();
    const QCommandLineOption framesOption(QStringLiteral("frames"),
                                          QStringLiteral("Frames to measure (default 10000)."),
                                          QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption feedOption(QStringLiteral("feed"),
                                        QStringLiteral("per-byte, whole-frames or usb."),
                                        QStringLiteral("FEED"), QStringLiteral("per-byte"));
    const QCommandLineOption modelOption(QStringLiteral("model"), QStringLiteral("ign6 or af606."),
                                         QStringLiteral("MODEL"), QStringLiteral("ign6"));
    const QCommandLineOption periodOption(
        QStringLiteral("period"), QStringLiteral("Frame start to frame start, ms (default 40)."),
        QStringLiteral("MS"), QStringLiteral("40"));
    options.addOptions({framesOption, feedOption, modelOption, periodOption});
    options.process(app);

    bool ok = false;
    const int frameCount = options.value(framesOption).toInt(&ok);
    if (!ok || frameCount < 1)
        return fail(QStringLiteral("--frames wants a positive number"));
    const int periodMs = options.value(periodOption).toInt(&ok);
    if (!ok || periodMs < 34)
        return fail(QStringLiteral("--period wants 34 ms or more (a frame's line time)"));
    const QString feedName = options.value(feedOption);
    Feed feed = Feed::PerByte;
    if (feedName == QLatin1String("whole-frames"))
        feed = Feed::WholeFrames;
    else if (feedName == QLatin1String("usb"))
        feed = Feed::Usb;
    else if (feedName != QLatin1String("per-byte"))
        return fail(QStringLiteral("unknown feed %1").arg(feedName));
    const QString model = options.value(modelOption);
    if (model != QLatin1String("ign6") && model != QLatin1String("af606"))
        return fail(QStringLiteral("unknown model %1").arg(model));
    const ecusim::Unit unit =
        model == QLatin1String("af606") ? ecusim::Unit::Af606 : ecusim::Unit::Ign6;

    // Port 1 leads to the pseudo-terminal, in a configuration folder of our own.
    UnitEnd line;
    if (!line.ok())
        return fail(QStringLiteral("no pseudo-terminal"));
    QTemporaryDir config;
    QDir(config.path()).mkpath(QStringLiteral("orvane/ports"));
    const PortResolver resolver(config.path());
    if (!QFile::link(line.path(), resolver.linkPath(1)))
        return fail(QStringLiteral("cannot link port 1"));

    ControlLoader controls{QStringLiteral(TARVIL_LIBRARY_PATH)};
    RecordingMessageSink boxes;
    SerialPort *port = nullptr;
    MainWindow::Services services;
    services.makeSerial = [&] {
        auto serial = std::make_unique<SerialPort>(resolver);
        port = serial.get();
        return serial;
    };
    services.messages = &boxes;
    QString error;
    const auto window = harness::openWindow(controls, std::move(services), &error);
    if (!window)
        return fail(error);
    Form &form = window->form();
    app.window = window.get();
    app.gauge = form.MgRpm->widget();
    if (auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>())
        app.xcb = x11->connection();

    const std::vector<Frame> frames = unitFrames(unit, frameCount + 1);
    const auto origin = Clock::now();
    app.origin = origin;
    std::vector<std::int64_t> lastByteAt(frames.size(), -1);
    std::vector<std::int64_t> valueAt(frames.size(), -1);
    app.flushedAt.assign(frames.size(), -1);

    // Each frame the receive path reports decoded is the next one written: they are checked
    // byte for byte.
    std::size_t next = 0;
    std::size_t mismatched = 0;
    QObject::connect(&window->events(), &LinkEvents::liveFrame, [&](const logic::LiveFrame &live) {
        const auto now = Clock::now();
        const EcuFrameBytes &bytes = live.bytes;
        while (next < frames.size() &&
               !std::equal(bytes.begin(), bytes.end(), frames[next].begin())) {
            ++next;
            ++mismatched;
        }
        if (next >= frames.size())
            return;
        valueAt[next] = nanosSince(origin, now);
        app.pendingFrame = static_cast<long>(next);
        ++next;
    });

    form.Cmd_Start->click();
    if (!port || !port->portOpen() || !boxes.boxes.empty())
        return fail(QStringLiteral("Connect did not open the port"));
    const int readsBefore = port->readCount();

    std::atomic<bool> stop = false;
    std::thread writer(writeFrames, std::cref(line), std::cref(frames), feed,
                       std::chrono::milliseconds(periodMs), origin, std::ref(lastByteAt),
                       std::ref(stop));
    // Whatever the port sends (the connect command) is read away.
    std::thread drain([&] {
        std::uint8_t buf[256];
        while (!stop) {
            timespec pause{0, 20'000'000};
            nanosleep(&pause, nullptr);
            while (::read(line.fd(), buf, sizeof buf) > 0) {
            }
        }
    });

    // The window waits for its events as the program does: a loop that kept polling would
    // compete with everything else for the processor and be late for the frames.
    QElapsedTimer idle;
    idle.start();
    std::size_t seen = 0;
    QTimer look;
    look.start(100);
    while (next < frames.size() && idle.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (next != seen) {
            seen = next;
            idle.restart();
        }
    }
    stop = true;
    writer.join();
    drain.join();
    const int reads = port->readCount() - readsBefore;

    // The first frame identifies the unit and lays out the panel: not a live frame's cost.
    std::vector<double> toValue, toFlush;
    std::size_t lost = 0;
    for (std::size_t k = 1; k < frames.size(); ++k) {
        if (lastByteAt[k] < 0 || valueAt[k] < 0) {
            ++lost;
            continue;
        }
        toValue.push_back((valueAt[k] - lastByteAt[k]) / 1e6);
        if (app.flushedAt[k] >= 0)
            toFlush.push_back((app.flushedAt[k] - lastByteAt[k]) / 1e6);
    }
    // The slowest frames, by their place in the run: a cluster points at the machine.
    std::vector<std::pair<double, std::size_t>> slowest;
    for (std::size_t k = 1; k < frames.size(); ++k)
        if (lastByteAt[k] >= 0 && valueAt[k] >= 0)
            slowest.push_back({(valueAt[k] - lastByteAt[k]) / 1e6, k});
    std::sort(slowest.rbegin(), slowest.rend());
    slowest.resize(std::min<std::size_t>(slowest.size(), 5));
    const Summary v = summarise(toValue);
    const Summary f = summarise(toFlush);
    std::printf("Latency from a frame's last byte, %s feed, %s, frames every %d ms, platform %s\n",
                qPrintable(feedName), qPrintable(model), periodMs,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  to the decoded values:  %zu frames  p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
                v.count, v.p50, v.p99, v.max);
    std::printf("  to the repaint flushed: %zu frames  p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
                f.count, f.p50, f.p99, f.max);
    std::printf("  reads of the port: %.2f a frame; frames lost %zu, out of step %zu, link %s\n",
                static_cast<double>(reads) / static_cast<double>(frames.size()), lost, mismatched,
                port->portOpen() && boxes.boxes.empty() ? "up" : "lost");
    std::printf("  slowest to the values:");
    for (const auto &[ms, k] : slowest)
        std::printf(" frame %zu %.3f ms;", k, ms);
    std::printf("\n");
    return lost == 0 && mismatched == 0 ? 0 : 2;
}
