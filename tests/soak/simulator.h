#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// One run of ecusim on a pseudo-terminal behind a port link. Its standard output and error go
// to files (never pipes: a reader that stops would end the simulator), its log to `logPath`.
class Simulator
{
public:
    // Starts ecusim with `--link linkPath --log logPath` and `extra`; waits until the link leads
    // to the new pseudo-terminal. isRunning() tells whether that worked; error() why not.
    Simulator(const QString &linkPath, const QString &logPath, const QStringList &extra);
    ~Simulator();
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    bool isRunning() const { return m_pid > 0; }
    QString error() const { return m_error; }
    QString terminal() const { return m_terminal; }

    // Sends `signal` and reaps the process. SIGTERM lets it remove its link; SIGKILL leaves the
    // link behind, dangling, as a yanked adapter leaves a stale device name.
    void stop(int signal);

private:
    pid_t m_pid = -1;
    QString m_terminal;
    QString m_error;
};

// Where the test programs find ecusim: ORVANE_BIN_DIR (set by ctest), else the build's path.
QString ecusimProgram();
