#pragma once

// A real serial device for tests: a pseudo-terminal whose master end plays the far side of the
// line (the ECU, or an adapter's cable), its slave end the device the program opens.

#include <QString>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace harness {

class PseudoTerminal
{
public:
    using Bytes = std::vector<std::uint8_t>;

    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_slave = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool ok() const { return m_master >= 0 && !m_slave.isEmpty(); }
    // The device the program opens, e.g. /dev/pts/3. It goes away with the hang-up.
    QString slave() const { return m_slave; }

    void write(const Bytes &bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.data() + at, bytes.size() - at);
            if (n > 0)
                at += static_cast<std::size_t>(n);
            else if (errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    // What the program sent, waiting up to `timeoutMs` for `count` bytes.
    Bytes read(std::size_t count, int timeoutMs = 3000)
    {
        Bytes got;
        // A short read is returned as it is: the caller's comparison shows what is missing.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                std::uint8_t buf[64];
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n > 0)
                    got.insert(got.end(), buf, buf + n);
                return got.size() >= count;
            },
            timeoutMs));
        return got;
    }

    // What the program sent and waits now, without waiting nor running the event loop (for a
    // test that plays the far side from inside the program's own call).
    Bytes readWaiting()
    {
        Bytes got;
        std::uint8_t buf[4096];
        ssize_t n = 0;
        while ((n = ::read(m_master, buf, sizeof buf)) > 0)
            got.insert(got.end(), buf, buf + n);
        return got;
    }

    // The line settings of the device the program opens (the master's are its slave's).
    std::optional<termios> settings() const
    {
        termios tio{};
        if (::tcgetattr(m_master, &tio) != 0)
            return std::nullopt;
        return tio;
    }
    bool setSettings(const termios &tio) { return ::tcsetattr(m_master, TCSANOW, &tio) == 0; }

    // The far side goes away, as an unplugged adapter does.
    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    QString m_slave;
};

} // namespace harness
