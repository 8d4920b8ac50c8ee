#include "workshop/signalwatcher.h"

#include "link/linksession.h"
#include "workshop/mainwindow.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The writing end of the installed watcher's pipe, -1 while none is installed: the one piece of
// state the signal handler needs, and the only one it touches. A lock-free atomic, so reading it
// in the handler is safe.
std::atomic<int> g_wakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void wakeWatcher(int signal)
{
    const int savedErrno = errno;
    const int fd = g_wakeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a report the watcher has yet to read.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(QObject *parent) : QObject(parent)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    int none = -1;
    if (!g_wakeFd.compare_exchange_strong(none, fds[1])) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    m_readEnd = fds[0];
    m_writeEnd = fds[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::onReadable);

    struct sigaction wake = {};
    wake.sa_handler = wakeWatcher;
    sigemptyset(&wake.sa_mask);
    // The program's own calls (a thread writing a datalog, a poll) go on as if nothing came.
    wake.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kEnding); ++i) {
        if (::sigaction(kEnding[i], nullptr, &m_previous[i]) != 0 ||
            m_previous[i].sa_handler == SIG_IGN)
            continue;
        m_handled[i] = ::sigaction(kEnding[i], &wake, nullptr) == 0;
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &m_previousPipe);
}

SignalWatcher::~SignalWatcher()
{
    if (!isWatching())
        return;
    for (std::size_t i = 0; i < std::size(kEnding); ++i)
        if (m_handled[i])
            ::sigaction(kEnding[i], &m_previous[i], nullptr);
    ::sigaction(SIGPIPE, &m_previousPipe, nullptr);
    g_wakeFd.store(-1);
    delete m_notifier;
    ::close(m_readEnd);
    ::close(m_writeEnd);
}

QString SignalWatcher::signalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return tr("signal %1").arg(signal);
    }
}

void SignalWatcher::onReadable()
{
    unsigned char reported[16];
    ssize_t n = 0;
    while ((n = ::read(m_readEnd, reported, sizeof reported)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (m_caught == 0)
                m_caught = reported[i];
            emit signalled(reported[i]);
        }
    }
}

QString endedBySignalLine(int signal, const QString &unstored)
{
    const QString ended =
        QStringLiteral("orvane: ") + QCoreApplication::translate("SignalWatcher", "ended by %1")
                                         .arg(SignalWatcher::signalName(signal));
    return unstored.isEmpty() ? ended : ended + QStringLiteral(": ") + unstored;
}

void endWindowOnSignal(SignalWatcher &watcher, MainWindow &window,
                       std::function<void(const QString &)> writeLine)
{
    QObject::connect(
        &watcher, &SignalWatcher::signalled, &window,
        [&window, writeLine = std::move(writeLine), ended = false](int signal) mutable {
            if (std::exchange(ended, true))
                return;
            writeLine(endedBySignalLine(signal, window.unstoredChangesSummary()));
            // The close without its question: nobody is there to answer it.
            try {
                window.session().closeRequested();
            } catch (const std::exception &e) {
                qWarning("orvane: %s", e.what());
            }
        });
}
