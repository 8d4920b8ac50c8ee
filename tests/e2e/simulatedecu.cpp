#include "simulatedecu.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

SimulatedEcu::SimulatedEcu(QString configHome) : m_configHome(std::move(configHome))
{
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
    const bool linked = waitFor(
        [&] { return QFileInfo::exists(linkPath()) || m_process.state() == QProcess::NotRunning; },
        5000);
    if (!linked || m_process.state() == QProcess::NotRunning) {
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
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString SimulatedEcu::log() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool SimulatedEcu::waitForLogLine(const QRegularExpression &line, int timeoutMs, QString *logText)
{
    QRegularExpression multiline(line.pattern(), QRegularExpression::MultilineOption);
    const bool found = waitFor([&] { return multiline.match(log()).hasMatch(); }, timeoutMs);
    if (!found && logText)
        *logText = log();
    return found;
}
