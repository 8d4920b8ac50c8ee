/*
 * Starts the simulator as a child process through posix_spawn, with its standard output and error
 * both going to a file beside its log. It then polls every 2 ms until one of three things happens:
 * the child ends, or its first output line names a terminal the link points to, or ten seconds
 * pass. stop() signals the child and reaps it. The destructor does this with SIGTERM for any child
 * still running.
 */
#include "simulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

QString ecusimProgram()
{
    // A directory from the environment wins only if the program is really there; otherwise the
    // path fixed at build time is used.
    const QString dir = qEnvironmentVariable("ORVANE_BIN_DIR");
    if (!dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/ecusim")))
        return dir + QStringLiteral("/ecusim");
    return QStringLiteral(ECUSIM_PATH);
}

Simulator::Simulator(const QString &linkPath, const QString &logPath, const QStringList &extra)
{
    const QString outPath = logPath + QStringLiteral(".out");
    QStringList args{ecusimProgram(), QStringLiteral("--link"), linkPath, QStringLiteral("--log"),
                     logPath};
    args += extra;
    // storage owns the encoded strings, so argv's pointers stay valid until posix_spawn returns.
    // argv ends with the null pointer the exec family requires.
    std::vector<QByteArray> storage;
    for (const QString &a : args)
        storage.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const QByteArray out = QFile::encodeName(outPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 opens the output file and 2 becomes a copy of it, so both streams
    // land in one file.
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        m_error = QStringLiteral("cannot start %1: %2")
                      .arg(args[0], QString::fromLocal8Bit(strerror(rc)));
        return;
    }
    m_pid = pid;

    // The first line of its output names the pseudo-terminal; the link is ready once it leads
    // there (a link left by a killed run may still be in place until then).
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        int status = 0;
        // A non-blocking wait catches a child that ended at once; its output then says why.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            QFile f(outPath);
            f.open(QIODevice::ReadOnly);
            m_error =
                QStringLiteral("ecusim ended at once: ") + QString::fromLocal8Bit(f.readAll());
            return;
        }
        if (m_terminal.isEmpty()) {
            QFile f(outPath);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray text = f.readAll();
                if (text.contains('\n'))
                    m_terminal = QString::fromLocal8Bit(text.left(text.indexOf('\n'))).trimmed();
            }
        }
        if (!m_terminal.isEmpty() && QFileInfo(linkPath).symLinkTarget() == m_terminal)
            return;
        QThread::msleep(2);
    }
    m_error = QStringLiteral("the link %1 never led to ecusim's terminal").arg(linkPath);
    // On time-out the child is killed and reaped; stop() resets m_pid, so isRunning() reports
    // false alongside the error.
    stop(SIGKILL);
}

Simulator::~Simulator()
{
    if (m_pid > 0)
        stop(SIGTERM);
}

void Simulator::stop(int signal)
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, signal);
    int status = 0;
    // Retries a wait interrupted by a signal, so the child is always reaped before m_pid is
    // cleared.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}
