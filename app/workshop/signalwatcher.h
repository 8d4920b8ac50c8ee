#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include <signal.h>

class MainWindow;
class QSocketNotifier;

// The signals that ask the program to end: SIGTERM (the desktop logging out, a service
// manager), SIGINT (Ctrl+C in the terminal it runs from) and SIGHUP (that terminal closed).
// Each is reported in the event loop, where the port can be closed as the window's close does;
// the default action would end the program at once, the port's settings never given back and
// the last frame maybe cut. A signal that was ignored when the watcher came (nohup) stays
// ignored.
//
// SIGPIPE is ignored while the watcher lives: a datalog or capture written to a pipe whose
// reader went away then fails its write (EPIPE) and stops with its message, instead of the
// program being ended in the middle of a run.
//
// The handler only writes the signal's number to a pipe, all it may safely do; a notifier on
// the pipe's other end reports it. The pipe's writing end is the one thing the handler reaches,
// so one watcher at a time watches.
class SignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    // The signals' earlier handling comes back.
    ~SignalWatcher() override;
    SignalWatcher(const SignalWatcher &) = delete;
    SignalWatcher &operator=(const SignalWatcher &) = delete;

    // False when the pipe could not be made or another watcher watches: nothing changed then.
    bool isWatching() const { return m_notifier != nullptr; }
    // The first signal reported; 0 before.
    int caught() const { return m_caught; }

    // "SIGTERM", as a technician reads it in a terminal.
    static QString signalName(int signal);

signals:
    void signalled(int signal);

private:
    static constexpr int kEnding[] = {SIGTERM, SIGINT, SIGHUP};

    void onReadable();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[std::size(kEnding)] = {};
    bool m_handled[std::size(kEnding)] = {};
    struct sigaction m_previousPipe = {};
    int m_caught = 0;
};

// The one line standard error gets when `signal` ends the program; `unstored` says what the ECU
// runs with and has not stored (empty: nothing).
QString endedBySignalLine(int signal, const QString &unstored);

// The first signal `watcher` reports ends `window`'s run as its close does, without a
// question: the line to `writeLine`, the port closed (its settings given back), the program
// ended through the window's end-program service. Later signals change nothing.
void endWindowOnSignal(SignalWatcher &watcher, MainWindow &window,
                       std::function<void(const QString &)> writeLine);
