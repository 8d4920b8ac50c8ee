#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "protocol/frames.h"

#include <functional>
#include <set>

// What the simulator's log says of the frames the tool sent. Each parameter frame as
// "AA <size> <position> checksum=ok stored …" (a line of another shape stays whole), so that a
// test compares them without their value bytes.
std::multiset<QString> parameterFrames(const QString &log);
// How many write commands the log holds.
int writeCommands(const QString &log);
// The log's words for a parameter frame that gives `size` bytes from `position` of `image`.
QString storedParameterFrame(int position, int size, const protocol::ParamBytes &image);

// Runs the event loop until `done` holds or `timeoutMs` passed; true when it holds. Generous
// time-outs only: these waits tell a hang from progress, they do not measure speed.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 3000);

// The simulated ECU as a child process on its own pseudo-terminal, linked as port 1 in a
// private configuration folder, logging every piece the tool sends it.
class SimulatedEcu
{
public:
    // `configHome` plays $XDG_CONFIG_HOME; the port link goes to orvane/ports/com1 in it.
    explicit SimulatedEcu(QString configHome);
    ~SimulatedEcu();
    SimulatedEcu(const SimulatedEcu &) = delete;
    SimulatedEcu &operator=(const SimulatedEcu &) = delete;

    // Starts ecusim with `options` and waits for its port link. False with the reason (and
    // what the simulator said) when it does not come up.
    bool start(const QStringList &options, QString *error);
    // Ends it as a user would (SIGTERM), which also hangs up the line.
    void stop();

    QString linkPath() const;
    QString logPath() const;
    // A flash file for --flash, in the private folder.
    QString flashPath() const;
    // Has a simulator started with --flash read its flash file again (SIGUSR1): the file's
    // parameters become the unit's while it streams.
    bool reloadFlash();
    // Holds the simulator still (SIGSTOP) or lets it go on (SIGCONT): the line goes quiet as
    // a unit that stops sending does, with its port and its memory kept.
    bool setPaused(bool paused);
    // The whole log so far.
    QString log() const;
    // Waits until a log line matches; the log when it never does, for the failure message.
    bool waitForLogLine(const QRegularExpression &line, int timeoutMs, QString *logText);

private:
    QString m_configHome;
    QProcess m_process;
};
