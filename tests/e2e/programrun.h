#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program as a script runs it: no display at all (a window would fail to start), the port
// links and settings of `home` as the configuration folder, its data (the job store) in
// `home`/data, and `home` as the session's runtime folder.
struct ProgramRun
{
    int exitCode = -1; // -1: it did not end, or crashed
    QString err;
};

// Generous: the wait tells a hang from progress on a busy machine, it measures nothing.
inline constexpr int kProgramDeadlineMs = 60000;

inline ProgramRun runOrvane(const QString &home, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORVANE_PATH), arguments);
    ProgramRun run;
    if (!process.waitForFinished(kProgramDeadlineMs)) {
        process.kill();
        process.waitForFinished(5000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}
