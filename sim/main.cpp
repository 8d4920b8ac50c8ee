// ecusim: the simulated ECU on a serial line. One thread, one poll loop: bytes from the tool
// are framed and handed to the model, frames from the model leave at the line rate.
#include "line.h"
#include "model/ecu.h"
#include "model/engine.h"
#include "model/flashfile.h"
#include "model/hostframer.h"
#include "model/logline.h"
#include "model/options.h"
#include "model/stream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using namespace ecusim;

constexpr double kNever = std::numeric_limits<double>::infinity();
// Being this late on a byte means we were held up; the rest of the frame moves with it, since
// a line never catches up by sending faster.
constexpr double kSlackMs = 2.0;
// With --reader-paced, a frame waits while this much waits unread: the tool wakes for a block.
constexpr int kReaderBlock = 32;
// ... and looks again this often, should a read go unreported.
constexpr double kReaderRecheckMs = 5.0;

class Clock
{
public:
    double nowMs() const
    {
        const auto d = std::chrono::steady_clock::now() - m_start;
        return std::chrono::duration<double, std::milli>(d).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

class Log
{
public:
    bool open(const std::string &path, std::string &error)
    {
        if (path.empty()) {
            m_file = stdout;
            return true;
        }
        m_file = std::fopen(path.c_str(), "w");
        if (!m_file) {
            error = "cannot write the log " + path + ": " + std::strerror(errno);
            return false;
        }
        m_own = true;
        return true;
    }
    ~Log()
    {
        if (m_own)
            std::fclose(m_file);
    }
    void line(const std::string &text)
    {
        std::fputs(text.c_str(), m_file);
        std::fputc('\n', m_file);
        std::fflush(m_file);
    }

private:
    std::FILE *m_file = nullptr;
    bool m_own = false;
};

struct Chunk
{
    double dueMs;
    std::vector<std::uint8_t> bytes;
};

int fail(const std::string &message, int status)
{
    std::fprintf(stderr, "ecusim: %s\n", message.c_str());
    return status;
}

// Replaces the file in one step, so a crash while writing never leaves half a flash.
std::string saveFlash(const std::string &path, const FlashContent &content)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << flashText(content);
        out.flush();
        if (!out)
            return "cannot write " + temp + ": " + std::strerror(errno);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return "cannot replace " + path + ": " + std::strerror(errno);
    return {};
}

// Loads a flash kept by an earlier run into the unit. Returns an error message, or empty.
std::string loadFlash(const std::string &path, Ecu &ecu, const UnitConfig &asked)
{
    std::ifstream in(path);
    if (!in) {
        if (errno == ENOENT)
            return {}; // first run: the file appears with the first write command
        return "cannot read the flash " + path + ": " + std::strerror(errno);
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto parsed = parseFlashText(text.str());
    if (const auto *error = std::get_if<std::string>(&parsed))
        return "flash " + path + ": " + *error;
    const auto &content = std::get<FlashContent>(parsed);
    if (const auto error = ecu.restoreFlash(content))
        return "flash " + path + ": " + *error;
    const Ecu fresh(asked);
    if (ecu.unit() != asked.unit)
        std::fprintf(stderr, "ecusim: note: %s keeps the unit switched to %s\n", path.c_str(),
                     std::string(unitName(ecu.unit())).c_str());
    if (ecu.isAirFuel() && ecu.mode() != fresh.mode())
        std::fprintf(stderr, "ecusim: note: %s keeps the mode byte %d\n", path.c_str(),
                     ecu.stored()[12]);
    return {};
}

// SIGUSR1: the flash file is read again and its parameters become the unit's at once, as if a
// workshop had changed them behind the tool's back. The unit goes on streaming; a file it cannot
// use changes nothing.
void reloadFlash(const Options &options, Ecu &ecu)
{
    if (options.flashFile.empty()) {
        std::fprintf(stderr, "ecusim: SIGUSR1: no --flash file to read again\n");
        return;
    }
    if (access(options.flashFile.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "ecusim: SIGUSR1: cannot read %s: %s; nothing changed\n",
                     options.flashFile.c_str(), std::strerror(errno));
        return;
    }
    const std::string error = loadFlash(options.flashFile, ecu, options.unit);
    if (!error.empty())
        std::fprintf(stderr, "ecusim: SIGUSR1: %s; nothing changed\n", error.c_str());
    else
        std::fprintf(stderr, "ecusim: SIGUSR1: parameters read again from %s\n",
                     options.flashFile.c_str());
}

std::string modeText(const Ecu &ecu)
{
    if (!ecu.isAirFuel())
        return ecu.offersOther() ? "other cylinder count offered" : "no switch offered";
    switch (ecu.mode()) {
    case AfMode::Idle:
        return "idle";
    case AfMode::IdleTurboOffered:
        return "idle, turbo offered";
    case AfMode::Turbo:
        return "turbo";
    }
    return {};
}

int run(const Options &options)
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&signals, s);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int signalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd < 0)
        return fail(std::string("cannot watch for signals: ") + std::strerror(errno), 1);

    std::string error;
    Log log;
    if (!log.open(options.logFile, error))
        return fail(error, 1);

    Ecu ecu(options.unit);
    if (!options.flashFile.empty()) {
        error = loadFlash(options.flashFile, ecu, options.unit);
        if (!error.empty())
            return fail(error, 1);
    }

    const auto line = options.device.empty() ? Line::createPseudoTerminal(options.link, error)
                                             : Line::openDevice(options.device, error);
    if (!line)
        return fail(error, 1);
    if (options.readerPaced)
        line->watchReads();

    // The path alone on the first line, for scripts; the rest goes to standard error.
    std::printf("%s\n", line->path().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "ecusim: %s (model byte %d, %s) on %s%s%s\n",
                 std::string(unitName(ecu.unit())).c_str(), ecu.modelByte(), modeText(ecu).c_str(),
                 line->path().c_str(), options.link.empty() ? "" : ", linked as ",
                 options.link.c_str());

    Clock clock;
    HostFramer framer;
    Streamer streamer(options.stream);
    std::deque<Chunk> outgoing;
    double nextFrameMs = kNever;
    bool waitWritable = false;
    bool overrunNoted = false;
    std::vector<std::uint8_t> readBuf(4096);

    // With --reader-paced, frames wait for the tool: while its side is closed, and while a
    // block or more of what was sent waits unread.
    const auto readerBehind = [&] {
        if (!options.readerPaced)
            return false;
        return !line->peerOpen() || line->unreadBytes() >= kReaderBlock;
    };

    auto handlePieces = [&](const std::vector<HostFramer::Piece> &pieces, double nowMs) {
        for (const auto &piece : pieces) {
            std::string outcome;
            if (streamer.lineDown(piece.atMs)) {
                outcome = "lost: line down";
            } else if (piece.kind == HostFramer::Piece::Kind::Garbage) {
                outcome = "ignored";
            } else if (piece.kind == HostFramer::Piece::Kind::Incomplete) {
                outcome = "given up after a gap";
            } else if (piece.frame) {
                const Reaction r = ecu.handle(*piece.frame);
                outcome = r.detail;
                if (r.kind == Reaction::Kind::Connected)
                    nextFrameMs = nowMs;
                if (r.kind == Reaction::Kind::Written && !options.flashFile.empty()) {
                    const std::string saveError = saveFlash(options.flashFile, ecu.flash());
                    outcome +=
                        saveError.empty() ? " (" + options.flashFile + ")" : "; " + saveError;
                    if (!saveError.empty())
                        std::fprintf(stderr, "ecusim: %s\n", saveError.c_str());
                }
            }
            log.line(logLine(piece.atMs, piece, outcome));
        }
    };

    while (true) {
        double now = clock.nowMs();

        // A frame is due: build it and queue its bytes at their line times.
        bool waitingForReader = false;
        if (ecu.streaming() && outgoing.empty() && now >= nextFrameMs) {
            if (readerBehind()) {
                waitingForReader = true;
            } else if (streamer.lineDown(now)) {
                nextFrameMs = streamer.downUntil();
            } else {
                // Frames keep to their period's grid; a late frame's bytes still leave at the
                // line rate, from now on.
                const double start = std::max(now, nextFrameMs);
                const double tolerance =
                    std::max<double>(streamer.plan().periodMs, streamer.lineTime(32));
                const double grid = now - nextFrameMs < tolerance ? nextFrameMs : now;
                const Transmission t =
                    streamer.next(ecu, engineAt(now / 1000.0, tuneOf(ecu)), start);
                const auto &plan = streamer.plan();
                if (plan.wholeFrames) {
                    outgoing.push_back({start, t.bytes});
                } else {
                    for (std::size_t i = 0; i < t.bytes.size(); ++i)
                        outgoing.push_back(
                            {start + (plan.pacing ? static_cast<double>(i) * kByteMs : 0.0),
                             {t.bytes[i]}});
                }
                nextFrameMs = streamer.nextStart(grid, t.bytes.size());
                if (!line->peerOpen()) // nobody listens: keep a line's pace, don't spin
                    nextFrameMs = std::max(nextFrameMs, start + t.bytes.size() * kByteMs);
            }
        }

        // Send what is due. With nobody on the other side the bytes go nowhere, as on a line.
        waitWritable = false;
        while (!outgoing.empty() && outgoing.front().dueMs <= now) {
            Chunk &c = outgoing.front();
            const double late = now - c.dueMs;
            if (line->peerOpen()) {
                const ssize_t n = write(line->fd(), c.bytes.data(), c.bytes.size());
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                    waitWritable = true;
                    break;
                }
                if (n < 0)
                    return fail("writing to " + line->path() + ": " + std::strerror(errno), 1);
                if (static_cast<std::size_t>(n) < c.bytes.size()) {
                    c.bytes.erase(c.bytes.begin(), c.bytes.begin() + n);
                    waitWritable = true;
                    break;
                }
            }
            outgoing.pop_front();
            if (late > kSlackMs)
                for (auto &rest : outgoing)
                    rest.dueMs += late;
        }
        if (line->dropUnread() && !overrunNoted) {
            overrunNoted = true;
            std::fprintf(stderr, "ecusim: note: nobody reads %s; unread bytes are dropped\n",
                         line->path().c_str());
        }

        // Sleep until the next byte, frame, gap expiry or line state change, or until woken.
        double wake = kNever;
        if (!outgoing.empty() && !waitWritable)
            wake = outgoing.front().dueMs;
        if (ecu.streaming() && outgoing.empty())
            wake = std::min(wake, waitingForReader ? now + kReaderRecheckMs : nextFrameMs);
        if (const auto expiry = framer.nextExpiry())
            wake = std::min(wake, *expiry + 0.5);
        now = clock.nowMs();
        timespec timeout{};
        timespec *timeoutPtr = nullptr;
        if (wake != kNever) {
            const double ms = std::max(0.0, wake - now);
            timeout.tv_sec = static_cast<time_t>(ms / 1000.0);
            timeout.tv_nsec = static_cast<long>(std::fmod(ms, 1000.0) * 1e6);
            timeoutPtr = &timeout;
        }
        pollfd fds[3] = {
            {line->fd(), static_cast<short>(POLLIN | (waitWritable ? POLLOUT : 0)), 0},
            {signalFd, POLLIN, 0},
            {line->watchFd(), POLLIN, 0},
        };
        const int polled = ppoll(fds, line->watchFd() >= 0 ? 3 : 2, timeoutPtr, nullptr);
        if (polled < 0 && errno != EINTR)
            return fail(std::string("poll: ") + std::strerror(errno), 1);
        now = clock.nowMs();

        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            const bool got = read(signalFd, &info, sizeof info) > 0;
            if (got && info.ssi_signo == SIGUSR1) {
                reloadFlash(options, ecu);
            } else {
                if (got)
                    std::fprintf(stderr, "ecusim: ended by signal %u\n", info.ssi_signo);
                handlePieces(framer.expire(kNever), now);
                return 0;
            }
        }
        if (line->watchFd() >= 0 && (fds[2].revents & POLLIN))
            line->onWatchReady();
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL) && !(fds[0].revents & POLLIN))
            return fail(line->path() + " is gone", 1);
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(line->fd(), readBuf.data(), readBuf.size());
            if (n > 0) {
                handlePieces(framer.feed({readBuf.data(), static_cast<std::size_t>(n)}, now), now);
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                return fail("reading " + line->path() + ": " +
                                (n == 0 ? std::string("end of file") : std::strerror(errno)),
                            1);
            }
        }
        handlePieces(framer.expire(now), now);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParseResult parsed = parseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "ecusim: %s\nTry 'ecusim --help'.\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    return run(*parsed.options);
}
