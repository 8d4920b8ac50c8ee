/*
 * Runs the ecusim simulator as a child process for end-to-end tests and reads its log. The
 * simulator gets a port-link path and a log path inside the private configuration folder; start
 * waits until the link file appears, and reload, pause and resume reach the running process as
 * signals to its id. The free functions turn the log text into frame descriptions and counts a
 * test can compare, and waitFor keeps the Qt event loop turning while a test polls.
 */
#include "simulatedecu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

namespace {

QString hexByte(int b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::multiset<QString> parameterFrames(const QString &log)
{
    // The three two-character fields between position and checksum are matched but not captured; a
    // parameter line of another shape goes into the set whole, so it shows up as a mismatch
    // instead of vanishing.
    static const QRegularExpression line(
        QStringLiteral("parameter\\s+AA (..) (..) .. .. .. (checksum=ok .*)$"));
    std::multiset<QString> frames;
    for (const QString &l : log.split(QLatin1Char('\n'))) {
        if (!l.contains(QStringLiteral(" parameter ")))
            continue;
        const auto m = line.match(l);
        frames.insert(
            m.hasMatch()
                ? QStringLiteral("AA %1 %2 %3").arg(m.captured(1), m.captured(2), m.captured(3))
                : l);
    }
    return frames;
}

int writeCommands(const QString &log)
{
    // MultilineOption makes ^ match at each line start; a write line starts with optional spaces
    // and a time of digits and dots.
    static const QRegularExpression line(QStringLiteral("^ *[0-9.]+ write "),
                                         QRegularExpression::MultilineOption);
    int n = 0;
    for (auto it = line.globalMatch(log); it.hasNext(); it.next())
        ++n;
    return n;
}

QString storedParameterFrame(int position, int size, const protocol::ParamBytes &image)
{
    QString stored = QStringLiteral("stored ");
    // With image bytes 0x01 and 0x90 at positions 1 and 2, size 2 gives "AA 02 01 checksum=ok
    // stored 1=01, 2=90", the same shape parameterFrames produces.
    for (int i = 0; i < size; ++i)
        stored += QStringLiteral("%1%2=%3")
                      .arg(i ? QStringLiteral(", ") : QString())
                      .arg(position + i)
                      .arg(hexByte(image[static_cast<std::size_t>(position + i)]));
    return QStringLiteral("AA %1 %2 checksum=ok %3").arg(hexByte(size), hexByte(position), stored);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // qWait processes events for 5 ms between checks, so the signals and timers the condition
        // depends on still run; the deadline is tested only after a failed check.
        QTest::qWait(5);
    }
    return true;
}

SimulatedEcu::SimulatedEcu(QString configHome) : m_configHome(std::move(configHome))
{
    // The ports folder must exist before the simulator is told to put its link there.
    QDir(m_configHome).mkpath(QStringLiteral("orvane/ports"));
}

SimulatedEcu::~SimulatedEcu()
{
    stop();
}

QString SimulatedEcu::linkPath() const
{
    return m_configHome + QStringLiteral("/orvane/ports/com1");
}

QString SimulatedEcu::logPath() const
{
    return m_configHome + QStringLiteral("/ecusim.log");
}

QString SimulatedEcu::flashPath() const
{
    return m_configHome + QStringLiteral("/ecusim.flash");
}

bool SimulatedEcu::reloadFlash()
{
    const qint64 pid = m_process.processId();
    // processId is 0 when nothing runs, and kill with pid 0 would signal the whole process group,
    // so that case returns false instead.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGUSR1) == 0;
}

bool SimulatedEcu::setPaused(bool paused)
{
    const qint64 pid = m_process.processId();
    return pid > 0 && ::kill(static_cast<pid_t>(pid), paused ? SIGSTOP : SIGCONT) == 0;
}

bool SimulatedEcu::start(const QStringList &options, QString *error)
{
    QStringList args{QStringLiteral("--link"), linkPath(), QStringLiteral("--log"), logPath()};
    args += options;
    m_process.setProgram(QStringLiteral(ECUSIM_PATH));
    m_process.setArguments(args);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        *error = QStringLiteral("ecusim did not start: ") + m_process.errorString();
        return false;
    }
    // Either the link appears or the process ends early; the second test tells those apart and
    // also catches a plain time-out.
    const bool linked = waitFor(
        [&] { return QFileInfo::exists(linkPath()) || m_process.state() == QProcess::NotRunning; },
        5000);
    if (!linked || m_process.state() == QProcess::NotRunning) {
        // Lets an exiting simulator finish so its whole stderr goes into the error.
        m_process.waitForFinished(1000);
        *error = QStringLiteral("ecusim %1 did not come up: %2")
                     .arg(args.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(m_process.readAllStandardError()));
        return false;
    }
    return true;
}

void SimulatedEcu::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate sends SIGTERM; kill is the fallback when the process has not ended within 5
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString SimulatedEcu::log() const
{
    QFile file(logPath());
    // A log the simulator has not yet written reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool SimulatedEcu::waitForLogLine(const QRegularExpression &line, int timeoutMs, QString *logText)
{
    // The log is reread on every poll and matched whole, so with MultilineOption ^ and $ anchor at
    // each line; options set on the caller's expression are not carried over.
    QRegularExpression multiline(line.pattern(), QRegularExpression::MultilineOption);
    const bool found = waitFor([&] { return multiline.match(log()).hasMatch(); }, timeoutMs);
    if (!found && logText)
        *logText = log();
    return found;
}
