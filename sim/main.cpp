// ecusim: the simulated ECU on a serial line. One thread, one poll loop: bytes from the tool
// are framed and handed to the model, frames from the model leave at the line rate. With
// --replay, a line capture's received blocks leave at their recorded times instead.
#include "line.h"
#include "model/ecu.h"
#include "model/engine.h"
#include "model/flashfile.h"
#include "model/hostframer.h"
#include "model/logline.h"
#include "model/options.h"
#include "model/replay.h"
#include "model/schedule.h"
#include "model/stream.h"

#include "capture/lineformat.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using namespace ecusim;

// With --reader-paced, a frame waits while this much waits unread: the tool wakes for a block.
constexpr int kReaderBlock = 32;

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

// Signals arrive on a descriptor the poll loop watches; a closed pipe is no reason to die.
// The descriptor, or -1 with the reason.
int watchSignals(std::string &error)
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&signals, s);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int signalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd < 0)
        error = std::string("cannot watch for signals: ") + std::strerror(errno);
    return signalFd;
}

std::unique_ptr<Line> openLine(const Options &options, std::string &error)
{
    return options.device.empty() ? Line::createPseudoTerminal(options.link, error)
                                  : Line::openDevice(options.device, error);
}

// The path alone on the first line, for scripts; the rest goes to standard error.
void announce(const Line &line, const Options &options, const std::string &what)
{
    std::printf("%s\n", line.path().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "ecusim: %s on %s%s%s\n", what.c_str(), line.path().c_str(),
                 options.link.empty() ? "" : ", linked as ", options.link.c_str());
}

// Sends what is due. With nobody on the other side the bytes go nowhere, as on a line.
// `waitWritable` says the line takes nothing more for now. False with the reason when the
// line fails.
bool sendDue(Line &line, ByteQueue &outgoing, double now, bool &waitWritable, std::string &error)
{
    waitWritable = false;
    while (Chunk *due = outgoing.due(now)) {
        Chunk &c = *due;
        if (line.peerOpen()) {
            const ssize_t n = write(line.fd(), c.bytes.data(), c.bytes.size());
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                waitWritable = true;
                break;
            }
            if (n < 0) {
                error = "writing to " + line.path() + ": " + std::strerror(errno);
                return false;
            }
            if (static_cast<std::size_t>(n) < c.bytes.size()) {
                c.bytes.erase(c.bytes.begin(), c.bytes.begin() + n);
                waitWritable = true;
                break;
            }
        }
        outgoing.sent(now);
    }
    return true;
}

enum class Turn { Go, Reload, Signalled, Failed };

// Sleeps until `wakeMs`, a signal, or a change on the line; then reads what the tool sent
// into `received`. Reload: SIGUSR1 asks for the flash file again; Signalled: the program is to
// end; Failed: the line failed (`error`).
Turn awaitLine(Line &line, int signalFd, const Clock &clock, double wakeMs, bool waitWritable,
               std::vector<std::uint8_t> &readBuf, std::span<const std::uint8_t> &received,
               std::string &error)
{
    received = {};
    const double now = clock.nowMs();
    timespec timeout{};
    timespec *timeoutPtr = nullptr;
    if (wakeMs != kNever) {
        const double ms = std::max(0.0, wakeMs - now);
        timeout.tv_sec = static_cast<time_t>(ms / 1000.0);
        timeout.tv_nsec = static_cast<long>(std::fmod(ms, 1000.0) * 1e6);
        timeoutPtr = &timeout;
    }
    pollfd fds[3] = {
        {line.fd(), static_cast<short>(POLLIN | (waitWritable ? POLLOUT : 0)), 0},
        {signalFd, POLLIN, 0},
        {line.watchFd(), POLLIN, 0},
    };
    const int polled = ppoll(fds, line.watchFd() >= 0 ? 3 : 2, timeoutPtr, nullptr);
    if (polled < 0 && errno != EINTR) {
        error = std::string("poll: ") + std::strerror(errno);
        return Turn::Failed;
    }
    if (fds[1].revents & POLLIN) {
        signalfd_siginfo info{};
        const bool got = read(signalFd, &info, sizeof info) > 0;
        if (got && info.ssi_signo == SIGUSR1)
            return Turn::Reload;
        if (got)
            std::fprintf(stderr, "ecusim: ended by signal %u\n", info.ssi_signo);
        return Turn::Signalled;
    }
    if (line.watchFd() >= 0 && (fds[2].revents & POLLIN))
        line.onWatchReady();
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL) && !(fds[0].revents & POLLIN)) {
        error = line.path() + " is gone";
        return Turn::Failed;
    }
    if (fds[0].revents & POLLIN) {
        const ssize_t n = read(line.fd(), readBuf.data(), readBuf.size());
        if (n > 0) {
            received = {readBuf.data(), static_cast<std::size_t>(n)};
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            error = "reading " + line.path() + ": " +
                    (n == 0 ? std::string("end of file") : std::strerror(errno));
            return Turn::Failed;
        }
    }
    return Turn::Go;
}

int run(const Options &options)
{
    std::string error;
    const int signalFd = watchSignals(error);
    if (signalFd < 0)
        return fail(error, 1);

    Log log;
    if (!log.open(options.logFile, error))
        return fail(error, 1);

    Ecu ecu(options.unit);
    if (!options.flashFile.empty()) {
        error = loadFlash(options.flashFile, ecu, options.unit);
        if (!error.empty())
            return fail(error, 1);
    }

    const auto line = openLine(options, error);
    if (!line)
        return fail(error, 1);
    if (options.readerPaced)
        line->watchReads();
    announce(*line, options,
             std::string(unitName(ecu.unit())) + " (model byte " + std::to_string(ecu.modelByte()) +
                 ", " + modeText(ecu) + ")");

    Clock clock;
    HostFramer framer;
    Streamer streamer(options.stream);
    Schedule schedule(streamer);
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
                    schedule.connected(nowMs);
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
        if (ecu.streaming() && schedule.frameDue(now)) {
            if (readerBehind()) {
                waitingForReader = true;
            } else if (!schedule.skipWhileDown(now)) {
                const Transmission t = streamer.next(ecu, engineAt(now / 1000.0, tuneOf(ecu)),
                                                     schedule.frameStart(now));
                schedule.queueFrame(t.bytes, now, line->peerOpen());
            }
        }

        if (!sendDue(*line, schedule.bytes(), now, waitWritable, error))
            return fail(error, 1);
        if (line->dropUnread() && !overrunNoted) {
            overrunNoted = true;
            std::fprintf(stderr, "ecusim: note: nobody reads %s; unread bytes are dropped\n",
                         line->path().c_str());
        }

        // Sleep until the next byte, frame, gap expiry or line state change, or until woken.
        double wake = schedule.wake(now, ecu.streaming(), waitingForReader, waitWritable);
        if (const auto expiry = framer.nextExpiry())
            wake = std::min(wake, *expiry + 0.5);
        std::span<const std::uint8_t> received;
        const Turn turn =
            awaitLine(*line, signalFd, clock, wake, waitWritable, readBuf, received, error);
        now = clock.nowMs();
        if (turn == Turn::Signalled) {
            handlePieces(framer.expire(kNever), now);
            return 0;
        }
        if (turn == Turn::Failed)
            return fail(error, 1);
        if (turn == Turn::Reload)
            reloadFlash(options, ecu);
        if (!received.empty())
            handlePieces(framer.feed(received, now), now);
        handlePieces(framer.expire(now), now);
    }
}

// Plays the received side of a line capture onto the line; logs what the tool sends.
int replay(const Options &options)
{
    auto read = readReplayFile(options.replayFile);
    if (const auto *bad = std::get_if<ReplayFileError>(&read))
        return fail(bad->message, bad->exitStatus);
    ReplayFile &file = std::get<ReplayFile>(read);
    // The replay goes on: the gap is played as it was recorded.
    for (const std::string &warning : file.warnings)
        std::fprintf(stderr, "ecusim: warning: %s\n", warning.c_str());
    ReplayScript script = std::move(file.script);

    std::string error;
    const int signalFd = watchSignals(error);
    if (signalFd < 0)
        return fail(error, 1);
    Log log;
    if (!log.open(options.logFile, error))
        return fail(error, 1);
    const auto line = openLine(options, error);
    if (!line)
        return fail(error, 1);

    char span[64];
    std::snprintf(span, sizeof span, "%zu received blocks over %.3f s", script.blocks.size(),
                  script.blocks.empty() ? 0.0 : script.blocks.back().atMs / 1000.0);
    std::string what = "replaying " + options.replayFile + " (" + span;
    if (options.replaySpeed != 1.0) {
        char speed[32];
        std::snprintf(speed, sizeof speed, ", %g times as fast", options.replaySpeed);
        what += speed;
    }
    what += options.replayLoop ? ", looped)" : ")";
    announce(*line, options, what);
    if (script.blocks.empty())
        std::fprintf(stderr, "ecusim: note: the capture holds nothing received; the unit stays "
                             "silent\n");

    Clock clock;
    HostFramer framer;
    Replayer replayer(std::move(script), options.replaySpeed, options.replayLoop);
    ByteQueue outgoing;
    double lineFreeMs = 0;
    bool waitWritable = false;
    bool endNoted = false;
    std::vector<std::uint8_t> readBuf(4096);

    auto logPieces = [&](const std::vector<HostFramer::Piece> &pieces) {
        for (const auto &piece : pieces) {
            const char *outcome = piece.kind == HostFramer::Piece::Kind::Garbage ? "ignored"
                                  : piece.kind == HostFramer::Piece::Kind::Incomplete
                                      ? "given up after a gap"
                                      : "not acted on (replay)";
            log.line(logLine(piece.atMs, piece, outcome));
        }
    };

    // The line is free: the next block, at its recorded time.
    auto refill = [&] {
        if (!outgoing.empty())
            return;
        if (const auto block = replayer.nextBlock(lineFreeMs)) {
            for (std::size_t i = 0; i < block->bytes.size(); ++i)
                outgoing.push(
                    {block->startMs + static_cast<double>(i) * block->byteMs, {block->bytes[i]}});
            lineFreeMs = block->startMs + static_cast<double>(block->bytes.size()) * block->byteMs;
        } else if (replayer.finished() && !endNoted) {
            endNoted = true;
            std::fprintf(stderr, "ecusim: the capture is over; the unit stays silent\n");
        }
    };

    while (true) {
        double now = clock.nowMs();

        refill();
        if (!sendDue(*line, outgoing, now, waitWritable, error))
            return fail(error, 1);
        // The last byte of a block may just have left: the next block decides the wake-up.
        refill();

        double wake = waitWritable ? kNever : outgoing.nextDueMs();
        if (const auto expiry = framer.nextExpiry())
            wake = std::min(wake, *expiry + 0.5);
        std::span<const std::uint8_t> received;
        const Turn turn =
            awaitLine(*line, signalFd, clock, wake, waitWritable, readBuf, received, error);
        now = clock.nowMs();
        if (turn == Turn::Signalled) {
            logPieces(framer.expire(kNever));
            return 0;
        }
        if (turn == Turn::Failed)
            return fail(error, 1);
        if (turn == Turn::Reload)
            std::fprintf(stderr, "ecusim: SIGUSR1: a replay has no flash to read again\n");
        if (!received.empty()) {
            // The tool spoke (its connect command): the capture starts.
            if (!replayer.started()) {
                replayer.start(now);
                lineFreeMs = now;
            }
            logPieces(framer.feed(received, now));
        }
        logPieces(framer.expire(now));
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
    if (!parsed.options->replayFile.empty())
        return replay(*parsed.options);
    return run(*parsed.options);
}
