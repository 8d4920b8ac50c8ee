#include "line.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ecusim {

namespace {

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

bool makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// A serial port's receive buffer: what piles up beyond it was not read in time and is lost.
constexpr int kOverrunBytes = 1024;
// Who opens and closes the tool's side.
constexpr std::uint32_t kWatched = IN_OPEN | IN_CLOSE;

class PseudoTerminal : public Line
{
public:
    ~PseudoTerminal() override
    {
        if (!m_link.empty()) {
            // Only our own link goes: another run may have taken the name over meanwhile.
            char target[4096];
            const ssize_t n = readlink(m_link.c_str(), target, sizeof target - 1);
            if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == m_path)
                unlink(m_link.c_str());
        }
        for (int fd : {m_inotify, m_slave, m_master})
            if (fd >= 0)
                close(fd);
    }

    bool create(const std::string &link, std::string &error)
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0) {
            error = systemError("cannot create a pseudo-terminal");
            return false;
        }
        char name[256];
        if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
            ptsname_r(m_master, name, sizeof name) != 0) {
            error = systemError("cannot set up the pseudo-terminal");
            return false;
        }
        m_path = name;

        // Holding the tool's side open ourselves keeps its raw settings when the tool closes it
        // (the last close would reset them) and lets us flush what nobody read.
        m_slave = open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_slave < 0 || !makeRaw(m_slave)) {
            error = systemError("cannot set up " + m_path);
            return false;
        }

        // Since we hold the other side, the master never reports a hang-up; who else has it
        // open is learnt from the open and close notifications of the terminal's node.
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify >= 0 && inotify_add_watch(m_inotify, m_path.c_str(), kWatched) >= 0) {
            m_watching = true;
        } else {
            std::fprintf(stderr,
                         "ecusim: warning: cannot watch %s (%s); bytes are dropped only when "
                         "more than %d wait unread\n",
                         m_path.c_str(), std::strerror(errno), kOverrunBytes);
        }

        if (!link.empty() && !makeLink(link, error))
            return false;
        return true;
    }

    int fd() const override { return m_master; }
    std::string path() const override { return m_path; }
    bool peerOpen() const override { return !m_watching || m_openers > 0; }
    int watchFd() const override { return m_watching ? m_inotify : -1; }

    void onWatchReady() override
    {
        alignas(inotify_event) char buf[4096];
        const bool wasOpen = peerOpen();
        while (true) {
            const ssize_t n = read(m_inotify, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t off = 0; off < n;) {
                const auto *ev = reinterpret_cast<const inotify_event *>(buf + off);
                if (ev->mask & IN_OPEN)
                    ++m_openers;
                if ((ev->mask & IN_CLOSE) && m_openers > 0)
                    --m_openers;
                if (ev->mask & (IN_Q_OVERFLOW | IN_IGNORED)) {
                    // The count can no longer be trusted: fall back to the overrun rule.
                    m_watching = false;
                    std::fprintf(stderr, "ecusim: warning: lost track of who has %s open\n",
                                 m_path.c_str());
                }
                off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        if (wasOpen != peerOpen() || m_openers == 0) {
            // Whatever waits was sent before or while the tool's side was closed.
            tcflush(m_slave, TCIFLUSH);
        }
        if (m_openers == 0) {
            // A tool that died without closing cleanly may leave the terminal exclusive, which
            // would lock its next open out.
            ioctl(m_slave, TIOCNXCL);
        }
    }

    int unreadBytes() override
    {
        // The kernel hands written bytes on to the reader's queue a little later; a poll that
        // finds less than the reader's threshold there completes the hand-over first.
        pollfd p{m_slave, POLLIN, 0};
        ::poll(&p, 1, 0);
        int waiting = 0;
        return ioctl(m_slave, TIOCINQ, &waiting) == 0 ? waiting : -1;
    }

    void watchReads() override
    {
        if (m_watching)
            inotify_add_watch(m_inotify, m_path.c_str(), kWatched | IN_ACCESS);
    }

    bool dropUnread() override
    {
        // While opens are watched, a reader that is open but slow gets back-pressure instead:
        // that keeps the unpaced soak mode loss-free.
        if (m_watching)
            return false;
        int waiting = 0;
        if (ioctl(m_slave, TIOCINQ, &waiting) != 0 || waiting <= kOverrunBytes)
            return false;
        tcflush(m_slave, TCIFLUSH);
        return true;
    }

private:
    bool makeLink(const std::string &link, std::string &error)
    {
        struct stat st
        {
        };
        if (lstat(link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = link + " exists and is not a symbolic link; it was left alone";
                return false;
            }
            if (unlink(link.c_str()) != 0) {
                error = systemError("cannot replace the old link " + link);
                return false;
            }
        }
        if (symlink(m_path.c_str(), link.c_str()) != 0) {
            error = systemError("cannot create the link " + link);
            return false;
        }
        m_link = link;
        return true;
    }

    int m_master = -1;
    int m_slave = -1;
    int m_inotify = -1;
    bool m_watching = false;
    int m_openers = 0;
    std::string m_path;
    std::string m_link;
};

class SerialDevice : public Line
{
public:
    ~SerialDevice() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    bool open(const std::string &path, std::string &error)
    {
        m_path = path;
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) {
            error = systemError("cannot open " + path);
            return false;
        }
        if (!isatty(m_fd)) {
            error = path + " is not a serial device";
            return false;
        }
        if (!makeRaw(m_fd)) {
            error = systemError("cannot set " + path + " to 9600 8N1");
            return false;
        }
        tcflush(m_fd, TCIOFLUSH);
        return true;
    }

    int fd() const override { return m_fd; }
    std::string path() const override { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace

std::unique_ptr<Line> Line::createPseudoTerminal(const std::string &link, std::string &error)
{
    auto line = std::make_unique<PseudoTerminal>();
    if (!line->create(link, error))
        return nullptr;
    return line;
}

std::unique_ptr<Line> Line::openDevice(const std::string &path, std::string &error)
{
    auto line = std::make_unique<SerialDevice>();
    if (!line->open(path, error))
        return nullptr;
    return line;
}

} // namespace ecusim
