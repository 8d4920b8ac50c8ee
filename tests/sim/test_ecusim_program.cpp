// Runs the ecusim program on a pseudo-terminal and talks to it as the tool does; plays line
// captures back with it.
#include "capture/lineformat.h"
#include "hostframes.h"
#include "protocol/frames.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The parent's environment, passed on to the spawned simulator.
extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// ORVANE_BIN_DIR, when set, takes the place of the build-time ECUSIM_PATH, so the same tests can
// run a program built elsewhere.
std::string ecusimPath()
{
    if (const char *dir = std::getenv("ORVANE_BIN_DIR"))
        return std::string(dir) + "/ecusim";
    return ECUSIM_PATH;
}

// A double, so sub-millisecond timings in the pacing checks keep their fraction.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A temporary folder that goes away with the test.
struct TempDir
{
    TempDir()
    {
        // mkdtemp fills in the trailing XXXXXX in place, which is why it gets the mutable buffer
        // of a std::string.
        std::string pattern = (fs::temp_directory_path() / "ecusim-test.XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// Reads until end of file or an error. On a pipe this blocks until every writer has closed, so it
// is called once the program has ended.
std::string readAll(int fd)
{
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
}

// Runs ecusim as a child process with its standard output and error on pipes. The destructor kills
// and reaps it unless wait() already reaped it.
class Sim
{
public:
    explicit Sim(const std::vector<std::string> &args)
    {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the write ends become descriptors 1 and 2 and the read ends are closed, so
        // the child holds no reader of its own output.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> all{ecusimPath()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (auto &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write ends so that the pipes reach end of file when the child
        // exits. Otherwise readAll would never return.
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
        if (rc != 0)
            throw std::runtime_error("cannot start " + all[0] + ": " + std::strerror(rc));
    }

    ~Sim()
    {
        // m_pid is -1 once wait() has reaped the child, so a finished program is neither signalled
        // nor waited for again.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_out);
        close(m_err);
    }

    // The first line of standard output: the pseudo-terminal's path.
    std::string firstLine(int timeoutMs = 5000)
    {
        std::string line;
        const auto start = Clock::now();
        // Reads one byte at a time so nothing after the newline is taken from the pipe, and polls
        // in 50 ms steps so the timeout is checked even when nothing arrives. On timeout or end of
        // output it returns the partial line, and the tests treat an empty one as a failed start.
        while (msSince(start) < timeoutMs) {
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            char c;
            if (read(m_out, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }

    // Waits for the program to end (up to the timeout); its exit status, or nothing.
    std::optional<int> wait(int timeoutMs = 5000)
    {
        const auto start = Clock::now();
        while (msSince(start) < timeoutMs) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                // A child ended by a signal reports 128 plus the signal number, so status 0 means
                // the program exited by itself, including after handling SIGTERM.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    // SIGTERM asks for an orderly exit, which the tests expect to give status 0. signal sends any
    // other, such as SIGUSR1.
    void terminate() { kill(m_pid, SIGTERM); }
    void signal(int number) { kill(m_pid, number); }
    std::string errors() { return readAll(m_err); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

// The tool's side of the line, opened as a serial port. A read is woken once `wakeAfter`
// bytes wait (the tool wakes for a whole block).
class Port
{
public:
    explicit Port(const std::string &path, cc_t wakeAfter = 1)
    {
        // Opened non-blocking so that no read can hang the test. cfmakeraw then turns off line
        // editing and byte translation, so frame bytes pass through unchanged.
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0) {
            termios t{};
            tcgetattr(m_fd, &t);
            cfmakeraw(&t);
            cfsetspeed(&t, B9600);
            t.c_cc[VMIN] = wakeAfter;
            t.c_cc[VTIME] = 0;
            tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~Port()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    void send(const protocol::HostFrame &frame) const
    {
        // A host frame is six bytes, and a short write fails the test instead of sending part of a
        // frame.
        ASSERT_EQ(write(m_fd, frame.data(), frame.size()), 6);
    }

    struct Piece
    {
        double atMs;
        Bytes bytes;
    };
    // Every read for `ms` milliseconds, as the pieces arrived; sooner once `enough` says so.
    std::vector<Piece>
    readFor(double ms, const std::function<bool(const std::vector<Piece> &)> &enough = {}) const
    {
        std::vector<Piece> pieces;
        const auto start = Clock::now();
        std::uint8_t buf[1024];
        // enough is checked before every wait, so a condition already met ends the read without
        // another poll. An empty enough never ends the read early.
        while (!(enough && enough(pieces))) {
            const double left = ms - msSince(start);
            if (left <= 0)
                break;
            pollfd p{m_fd, POLLIN, 0};
            // The +1 covers the fraction lost when converting to int. A poll timeout just goes
            // round again, and the time check ends the loop.
            if (poll(&p, 1, static_cast<int>(left) + 1) <= 0)
                continue;
            const ssize_t n = read(m_fd, buf, sizeof buf);
            // Each piece is stamped with its arrival time after the start, and the pacing checks
            // compare these times.
            if (n > 0)
                pieces.push_back({msSince(start), Bytes(buf, buf + n)});
        }
        return pieces;
    }
    // How many bytes wait, without reading them.
    int unread() const
    {
        int n = 0;
        // FIONREAD counts the queued input without consuming it. -1 reports that the ioctl failed.
        return ioctl(m_fd, FIONREAD, &n) == 0 ? n : -1;
    }
    // What waits right now, without waiting.
    std::size_t waiting() const
    {
        // One read that discards up to 8192 bytes. On the non-blocking port it returns 0 at once
        // when nothing waits.
        std::uint8_t buf[8192];
        const ssize_t n = read(m_fd, buf, sizeof buf);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }

private:
    int m_fd = -1;
};

Bytes join(const std::vector<Port::Piece> &pieces)
{
    Bytes all;
    for (const auto &p : pieces)
        all.insert(all.end(), p.bytes.begin(), p.bytes.end());
    return all;
}

// The whole 32-byte frames in a stream that may start mid-frame: aligned on the first place
// where a frame's start and end bytes sit, followed by the next frame's start.
std::vector<Bytes> framesIn(const Bytes &stream)
{
    std::vector<Bytes> frames;
    std::size_t i = 0;
    // An offset counts as aligned only if it holds 0x55, offset + 31 holds 0xAA, and the byte
    // after, when there is one, is 0x55 again. A frame ending exactly at the stream's end needs no
    // following byte.
    auto aligned = [&](std::size_t at) {
        return stream[at] == 0x55 && stream[at + 31] == 0xAA &&
               (at + 32 >= stream.size() || stream[at + 32] == 0x55);
    };
    // Skips the partial frame at the front. Once aligned, frames are cut every 32 bytes without
    // checking again, and a partial frame at the end is dropped.
    while (i + 32 <= stream.size() && !aligned(i))
        ++i;
    for (; i + 32 <= stream.size(); i += 32)
        frames.emplace_back(stream.begin() + static_cast<long>(i),
                            stream.begin() + static_cast<long>(i) + 32);
    return frames;
}

// Reads until `count` whole frames are in. The limit is only there to end a failing test: a
// busy machine may take long to deliver what a quiet one sends in a few hundred milliseconds.
constexpr double kPatienceMs = 15000;
std::vector<Port::Piece> readFrames(const Port &port, std::size_t count)
{
    // Joins and reframes all pieces at each check, so alignment holds even when a frame boundary
    // falls inside a piece.
    return port.readFor(kPatienceMs, [count](const std::vector<Port::Piece> &pieces) {
        return framesIn(join(pieces)).size() >= count;
    });
}

std::string fileText(const fs::path &path)
{
    // A missing file gives an empty string, so a log not yet written simply matches nothing.
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// A 6-cylinder unit offering 4 must stay silent until connect. After that it must send at least
// ten running-engine frames, at no more than the 9600 baud line rate.
TEST(EcusimProgram, StreamsPacedLiveFramesAfterConnect)
{
    TempDir dir;
    Sim sim({"--model", "ign6-offer", "--log", (dir.path / "log").string()});
    const std::string path = sim.firstLine();
    ASSERT_FALSE(path.empty()) << sim.errors();
    Port port(path);
    ASSERT_TRUE(port.ok());

    EXPECT_TRUE(port.readFor(200).empty()) << "silent until the connect command";

    port.send(protocol::commandFrame(protocol::kCmdConnect));
    const auto pieces = readFrames(port, 10);
    const auto frames = framesIn(join(pieces));
    ASSERT_GE(frames.size(), 10u) << "default period 40 ms gives about 25 frames a second";
    for (const auto &f : frames) {
        ASSERT_TRUE(protocol::isEcuFrame(f));
        EXPECT_EQ(f[1], 6);
        EXPECT_EQ(f[2], 3) << "a 6-cylinder unit offering 4";
        EXPECT_NE(f[15], 0) << "the engine runs";
    }
    // Paced at the line rate: the frames come in small pieces, and never faster than 9600
    // baud carries them (a lower bound on time only; a busy machine just makes it later).
    EXPECT_GT(pieces.size(), frames.size() * 2);
    const Bytes all = join(pieces);
    // At 10 bits a byte, each byte takes 10000 / 9600 ≈ 1.04 ms. For example, 320 bytes after the
    // first piece need at least 0.8 × 333 ≈ 267 ms. The first piece is left out because its
    // arrival starts the span.
    EXPECT_GE(pieces.back().atMs - pieces.front().atMs,
              0.8 * static_cast<double>(all.size() - pieces.front().bytes.size()) * 10000.0 /
                  9600.0);
}

TEST(EcusimProgram, UsbLatencyHandsTheStreamOverInBursts)
{
    TempDir dir;
    Sim sim({"--usb-latency", "16", "--period", "33", "--log", (dir.path / "log").string()});
    const std::string path = sim.firstLine();
    ASSERT_FALSE(path.empty()) << sim.errors();
    Port port(path);
    ASSERT_TRUE(port.ok());
    port.send(protocol::commandFrame(protocol::kCmdConnect));
    const auto pieces = readFrames(port, 20);
    // A 16 ms burst carries about 15 bytes. Capping the pieces at all.size() / 8 allows, for 640
    // bytes, at most 80 reads, an average of at least eight bytes each.
    const Bytes all = join(pieces);
    const auto frames = framesIn(all);
    ASSERT_GE(frames.size(), 20u);
    for (const auto &f : frames)
        EXPECT_TRUE(protocol::isEcuFrame(f));
    // 16 ms of the line carry about 15 bytes: the pieces are bursts of that size, or larger
    // when a busy machine lets several pile up before the read, never single bytes.
    EXPECT_LE(pieces.size(), all.size() / 8) << pieces.size() << " pieces, " << all.size();
    // What the bursts carry still crossed the line at its rate (a lower bound on time only).
    EXPECT_GE(pieces.back().atMs - pieces.front().atMs,
              0.8 * static_cast<double>(all.size() - pieces.front().bytes.size()) * 10000.0 /
                  9600.0);
}

// Sends a frame with a bad checksum, a good parameter frame and the write command to an A/F unit,
// and waits until the stored value shows in the stream. It then checks that the log records each
// frame with its checksum verdict.
TEST(EcusimProgram, AppliesParameterFramesAndLogsEverything)
{
    TempDir dir;
    const fs::path log = dir.path / "log";
    Sim sim({"--model", "af606", "--log", log.string()});
    const std::string path = sim.firstLine();
    ASSERT_FALSE(path.empty()) << sim.errors();
    Port port(path);
    ASSERT_TRUE(port.ok());
    port.send(protocol::commandFrame(protocol::kCmdConnect));
    // Drains the first 200 ms, so the later wait looks at frames sent after this.
    port.readFor(200);

    auto badFrame = parameter(2, 9, 0x11, 0x22);
    // Flipping bit 0 turns the checksum from E8 into E9, the two values the log line quotes.
    badFrame[5] ^= 0x01;
    port.send(badFrame);
    port.send(parameter(2, 9, 0x12, 0x34)); // AA 02 09 12 34 FB
    port.send(protocol::commandFrame(protocol::kCmdWrite));
    // Until the stored value shows, with at least three frames to look at.
    const auto frames = framesIn(join(port.readFor(kPatienceMs, [](const auto &pieces) {
        const auto read = framesIn(join(pieces));
        // Positions 9 and 10 read back at offsets 22 and 21, so 0x12 and 0x34 there mean the good
        // frame was stored.
        return read.size() >= 3 && read.back()[22] == 0x12 && read.back()[21] == 0x34;
    })));
    ASSERT_GE(frames.size(), 3u);
    // Max RPM word at positions 9 and 10 reads back at offsets 22 and 21.
    EXPECT_EQ(frames.back()[1], 16);
    EXPECT_EQ(frames.back()[22], 0x12);
    EXPECT_EQ(frames.back()[21], 0x34);

    // The log is read only after the program has ended.
    sim.terminate();
    EXPECT_EQ(sim.wait(), 0);
    const std::string text = fileText(log);
    EXPECT_NE(text.find("connect    AA 55 48 07 16 64 checksum=ok"), std::string::npos) << text;
    EXPECT_NE(text.find("parameter  AA 02 09 11 22 E9 checksum=bad(want E8) ignored"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("parameter  AA 02 09 12 34 FB checksum=ok stored 9=12, 10=34"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("write      AA 55 48 07 1A 68 checksum=ok"), std::string::npos) << text;
}

// Runs the simulator twice on the same flash file. The first run changes Ad/RPM, switches to 4
// cylinders, writes, and then changes Dwell. The second run must start from what was written,
// without the later Dwell.
TEST(EcusimProgram, WriteKeepsTheParametersInTheFlashFileAcrossRuns)
{
    TempDir dir;
    const fs::path flash = dir.path / "flash";
    // Each call starts and stops its own Sim, so the flash file is all the runs share. It returns
    // the last whole frame, or an empty vector that the size checks then catch.
    auto lastFrame = [&](const std::vector<protocol::HostFrame> &toSend) {
        Sim sim({"--model", "ign6-offer", "--flash", flash.string(), "--log",
                 (dir.path / "log").string()});
        const std::string path = sim.firstLine();
        EXPECT_FALSE(path.empty()) << sim.errors();
        Port port(path);
        port.send(protocol::commandFrame(protocol::kCmdConnect));
        for (const auto &f : toSend)
            port.send(f);
        const auto frames = framesIn(join(readFrames(port, 3)));
        sim.terminate();
        EXPECT_EQ(sim.wait(), 0);
        return frames.empty() ? Bytes{} : frames.back();
    };
    // Ad/RPM 400 and the switch to 4 cylinders, then written; Dwell changed but not written.
    const Bytes first =
        lastFrame({parameter(2, 3, 0x03, 0x20), protocol::commandFrame(protocol::kCmdSwitch),
                   protocol::commandFrame(protocol::kCmdWrite), parameter(2, 1, 0x01, 0x00)});
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first[1], 4);
    // Dwell at positions 1 and 2 shows at offsets 30 and 29, and the first run still holds its
    // unwritten change.
    EXPECT_EQ(protocol::word(first, 30, 29), 0x0100);
    ASSERT_TRUE(fs::exists(flash));

    const Bytes second = lastFrame({});
    ASSERT_EQ(second.size(), 32u);
    EXPECT_EQ(second[1], 4) << "the cylinder count came back from the flash";
    EXPECT_EQ(second[2], 2);
    // Ad/RPM at positions 3 and 4 reads at offsets 28 and 27.
    EXPECT_EQ(protocol::word(second, 28, 27), 0x0320) << "the written Ad/RPM";
    EXPECT_NE(protocol::word(second, 30, 29), 0x0100) << "the unwritten Dwell is gone";
}

// While the simulator streams, a new flash file is written and SIGUSR1 is sent. A file for the
// running unit replaces Max RPM, and a file for another unit is refused, so the value stays.
TEST(EcusimProgram, ReadsTheFlashAgainOnSignalWhileStreaming)
{
    TempDir dir;
    const fs::path flash = dir.path / "flash";
    Sim sim({"--model", "af606", "--flash", flash.string(), "--log", (dir.path / "log").string()});
    const std::string path = sim.firstLine();
    ASSERT_FALSE(path.empty()) << sim.errors();
    Port port(path);
    ASSERT_TRUE(port.ok());
    port.send(protocol::commandFrame(protocol::kCmdConnect));
    const auto maxRpmWord = [](const Bytes &f) { return protocol::word(f, 22, 21); };
    const auto firstFrames = framesIn(join(readFrames(port, 2)));
    ASSERT_FALSE(firstFrames.empty());
    const int before = maxRpmWord(firstFrames.back());

    // The unit's parameters with Max RPM 0x0BB8, written as a flash file and read on SIGUSR1.
    const auto flashWith = [&](const std::string &unit, int maxRpm) {
        std::ostringstream image;
        // Positions 1 to 15 come from their live offsets, and every other position is 0. Max RPM
        // goes into positions 9 and 10 high byte first: 0x0BB8 becomes 0x0B and 0xB8.
        for (std::size_t p = 0; p < protocol::kImageSize; ++p) {
            int b = p <= 15 ? firstFrames.back()[static_cast<std::size_t>(
                                  protocol::liveOffset(static_cast<int>(p)))]
                            : 0;
            if (p == 0)
                b = 0;
            if (p == 9)
                b = maxRpm / 256;
            if (p == 10)
                b = maxRpm % 256;
            // std::hex stays set, so every byte is written in hexadecimal without a prefix.
            image << " " << std::hex << b;
        }
        // The temporary ofstream closes at the end of this statement, so the file is complete
        // before the signal is sent.
        std::ofstream(flash) << "unit " << unit << "\nimage" << image.str() << "\n";
    };
    struct Case
    {
        const char *what;
        std::string unit;
        int word;     // Max RPM word in the file
        int expected; // what the unit then reports
    };
    // The cases run in order on one simulator, so the second case must still see the first case's
    // value.
    const Case cases[] = {
        {"the same unit", "af606", 0x0BB8, 0x0BB8},
        {"another unit: nothing changes", "ign6", 0x0ABC, 0x0BB8},
    };
    // The new value must differ from the starting one, or the first case could pass without any
    // reread.
    ASSERT_NE(before, 0x0BB8);
    for (const auto &c : cases) {
        flashWith(c.unit, c.word);
        sim.signal(SIGUSR1);
        const auto frames = framesIn(join(port.readFor(kPatienceMs, [&](const auto &pieces) {
            const auto read = framesIn(join(pieces));
            // Five frames as well as the value are needed, because in the second case the value
            // was already there before the signal.
            return read.size() >= 5 && maxRpmWord(read.back()) == c.expected;
        })));
        ASSERT_FALSE(frames.empty()) << c.what;
        EXPECT_EQ(maxRpmWord(frames.back()), c.expected) << c.what;
        EXPECT_EQ(frames.back()[1], 16) << c.what << ": still the A/F unit";
    }
    sim.terminate();
    EXPECT_EQ(sim.wait(), 0);
    const std::string errors = sim.errors();
    // Read after wait(), so the error pipe is at end of file and readAll returns.
    EXPECT_NE(errors.find("SIGUSR1: parameters read again"), std::string::npos) << errors;
    EXPECT_NE(errors.find("SIGUSR1: flash"), std::string::npos) << errors;
}

// Connects through the symlinked port, closes it, waits 400 ms and reopens it three times. At each
// reopen no more than 40 bytes may be waiting and the stream must go on. The link must also
// disappear when the simulator ends.
TEST(EcusimProgram, ToolClosingDropsBytesAndNeverStopsTheSimulator)
{
    TempDir dir;
    const fs::path link = dir.path / "com1";
    Sim sim({"--link", link.string(), "--log", (dir.path / "log").string()});
    ASSERT_FALSE(sim.firstLine().empty()) << sim.errors();
    // --link makes the simulator publish its pseudo-terminal under this path as a symbolic link.
    ASSERT_TRUE(fs::is_symlink(link));
    {
        Port port(link.string());
        ASSERT_TRUE(port.ok());
        port.send(protocol::commandFrame(protocol::kCmdConnect));
        ASSERT_FALSE(framesIn(join(readFrames(port, 1))).empty());
    }
    // 400 ms closed: about 380 bytes were due meanwhile. None of them may wait for the next
    // opener, beyond what was on its way as the port closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    for (int round = 0; round < 3; ++round) {
        Port port(link.string());
        ASSERT_TRUE(port.ok());
        // waiting() empties the queue, so the frames counted next were sent after the reopen. The
        // 40-byte limit allows a little more than one 32-byte frame in transit.
        EXPECT_LE(port.waiting(), 40u) << "round " << round;
        const auto frames = framesIn(join(readFrames(port, 3)));
        EXPECT_GE(frames.size(), 3u) << "still streaming after the reopen, round " << round;
        for (const auto &f : frames)
            EXPECT_TRUE(protocol::isEcuFrame(f));
    }
    sim.terminate();
    EXPECT_EQ(sim.wait(), 0);
    // symlink_status looks at the link itself, so a link whose target is gone is still found.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the simulator";
}

// With no period, no pacing and --reader-paced, the next frame goes out only after the tool has
// read the last one. An idle reader must find exactly one frame waiting, and a reading one exactly
// 32 bytes per read.
TEST(EcusimProgram, ReaderPacedStreamNeverGetsAheadOfTheTool)
{
    TempDir dir;
    const fs::path link = dir.path / "com1";
    Sim sim({"--period", "0", "--no-pacing", "--reader-paced", "--link", link.string(), "--log",
             (dir.path / "log").string()});
    ASSERT_FALSE(sim.firstLine().empty()) << sim.errors();
    // Checks done every 2 ms for up to 10 s and returns its final value, so a condition met at the
    // last moment still counts.
    const auto waitFor = [](const std::function<bool()> &done) {
        const auto start = Clock::now();
        while (!done() && msSince(start) < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    };
    {
        // The port wakes only once 32 bytes, one whole frame, are waiting.
        Port port(link.string(), 32);
        ASSERT_TRUE(port.ok());
        port.send(protocol::commandFrame(protocol::kCmdConnect));
        // The tool reads nothing: one frame goes out, the next waits for it, however long.
        ASSERT_TRUE(waitFor([&] { return port.unread() >= 32; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Still exactly one frame 200 ms later, so the simulator waited instead of queueing more.
        EXPECT_EQ(port.unread(), 32);

        // The tool reads: every read finds exactly the one frame sent after the last read.
        std::size_t frames = 0;
        std::uint8_t buf[256];
        const bool streamed = waitFor([&] {
            pollfd p{port.fd(), POLLIN, 0};
            // The 50 ms poll returns control to waitFor, which keeps the 10 s limit.
            if (poll(&p, 1, 50) <= 0)
                return frames >= 500;
            const ssize_t n = read(port.fd(), buf, sizeof buf);
            EXPECT_EQ(n, 32);
            if (n == 32) {
                EXPECT_TRUE(protocol::isEcuFrame(Bytes(buf, buf + 32)));
                ++frames;
            }
            return frames >= 500;
        });
        EXPECT_TRUE(streamed) << frames << " frames";
    }
    // Nothing piles up while the tool's side is closed: the first bytes after a reopen are a
    // fresh whole frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Port port(link.string(), 32);
    ASSERT_TRUE(port.ok());
    ASSERT_TRUE(waitFor([&] { return port.unread() >= 32; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Exactly one frame waits after the reopen, so nothing from before or during the closed time
    // reached the new reader.
    EXPECT_EQ(port.unread(), 32);
    const auto frames = port.readFor(50);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(protocol::isEcuFrame(frames.front().bytes));
}

// The options make the simulator stop sending for 400 ms. The read ends once a gap of at least 300
// ms and seven frames in all have been seen.
TEST(EcusimProgram, GoesSilentOnDemandAndComesBack)
{
    TempDir dir;
    Sim sim({"--silent-after", "5", "--silent-for", "400", "--log", (dir.path / "log").string()});
    const std::string path = sim.firstLine();
    ASSERT_FALSE(path.empty()) << sim.errors();
    Port port(path);
    port.send(protocol::commandFrame(protocol::kCmdConnect));
    // The longest pause between consecutive pieces. 300 ms is below the 400 asked for, which
    // leaves room for timing jitter.
    const auto longestGap = [](const std::vector<Port::Piece> &pieces) {
        double gap = 0;
        for (std::size_t i = 1; i < pieces.size(); ++i)
            gap = std::max(gap, pieces[i].atMs - pieces[i - 1].atMs);
        return gap;
    };
    const auto pieces = port.readFor(kPatienceMs, [&](const std::vector<Port::Piece> &read) {
        return longestGap(read) >= 300 && framesIn(join(read)).size() >= 7;
    });
    ASSERT_FALSE(pieces.empty());
    EXPECT_GE(longestGap(pieces), 300) << "an unplugged cable for 400 ms";
    EXPECT_GE(framesIn(join(pieces)).size(), 7u) << "and frames again after it";
}

// Each bad option, device or path must end the program promptly with its status and a message on
// standard error. Option errors give 2, and file, device and link errors give 1.
TEST(EcusimProgram, BadOptionsAndUnusableDevicesFailClearly)
{
    TempDir dir;
    const fs::path plain = dir.path / "plain";
    // A regular file, given where a device or a link belongs.
    std::ofstream(plain) << "x";
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char *message;
    };
    const Case cases[] = {
        {{"--period", "abc"}, 2, "--period: 'abc' is not a whole number"},
        {{"--model", "v8"}, 2, "unknown unit 'v8'"},
        {{"--device", (dir.path / "absent").string()}, 1, "cannot open"},
        {{"--device", plain.string()}, 1, "is not a serial device"},
        {{"--link", plain.string()}, 1, "is not a symbolic link"},
        {{"--link", (dir.path / "no" / "such" / "com1").string()}, 1, "cannot create the link"},
        {{"--log", (dir.path / "no" / "log").string()}, 1, "cannot write the log"},
    };
    for (const auto &c : cases) {
        Sim sim(c.args);
        // wait returns nothing if the program is still running after 5 s, and the assertion stops
        // before that is dereferenced.
        const auto status = sim.wait();
        ASSERT_TRUE(status) << c.message;
        EXPECT_EQ(*status, c.status) << c.message;
        const std::string errors = sim.errors();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // --link must not replace or delete an existing regular file.
    EXPECT_EQ(fileText(plain), "x") << "a file in the link's place is left alone";
}

namespace {

// Three different frames the tool received, the connect command before them and a parameter
// frame it sent between them, as a line capture holds them: 40 ms apart, the first 35 ms after
// the connect command.
struct CaptureFile
{
    explicit CaptureFile(const fs::path &path) : path(path)
    {
        std::ofstream out(path);
        out << "# Orvane line capture\n";
        // Times are written in microseconds. The connect is at 100 and the frames at 35100, 75100
        // and 115100, so the first frame comes 35 ms after the connect and the frames span 80 ms.
        out << "100 tx " << capture::hexBytes(protocol::commandFrame(protocol::kCmdConnect))
            << "\n";
        for (int i = 0; i < 3; ++i) {
            // One fill value per frame, 0x10 to 0x12, between the 0x55 start and the 0xAA end, so
            // a change of order shows.
            Bytes frame(32, static_cast<std::uint8_t>(0x10 + i));
            frame.front() = 0x55;
            frame.back() = 0xAA;
            out << 35100 + 40000 * i << " rx " << capture::hexBytes(frame) << "\n";
            if (i == 1)
                out << 80000 << " tx " << capture::hexBytes(parameter(1, 5, 0x9B, 0)) << "\n";
            // Only the rx bytes, in order, which is what the replay must put on the port.
            received.insert(received.end(), frame.begin(), frame.end());
        }
    }
    fs::path path;
    Bytes received;
    static constexpr double kSpanMs = 80.0; // first frame to last
};

} // namespace

// A replay stays silent until the tool sends, then plays the rx blocks once, in order and with
// their recorded spacing. The tool's frames are logged as not acted on, and the end of the capture
// is reported.
TEST(EcusimProgram, ReplayPlaysTheReceivedSideOnceTheToolSpeaks)
{
    TempDir dir;
    const CaptureFile capture(dir.path / "run.capture");
    const fs::path log = dir.path / "log";
    Sim sim({"--replay", capture.path.string(), "--log", log.string()});
    const std::string path = sim.firstLine();
    ASSERT_FALSE(path.empty()) << sim.errors();
    Port port(path);
    ASSERT_TRUE(port.ok());
    EXPECT_TRUE(port.readFor(200).empty()) << "silent until the tool's first frame";

    port.send(protocol::commandFrame(protocol::kCmdConnect));
    const auto pieces = port.readFor(kPatienceMs, [&](const std::vector<Port::Piece> &read) {
        return join(read).size() >= capture.received.size();
    });
    EXPECT_EQ(join(pieces), capture.received) << "the received blocks, in order, and no more";
    // Paced within a block, and spread as recorded (lower bounds only: a busy machine is
    // only ever later).
    ASSERT_FALSE(pieces.empty());
    EXPECT_GT(pieces.size(), 3u);
    // 0.8 of the 80 ms span, so at least 64 ms from first piece to last.
    EXPECT_GE(pieces.back().atMs - pieces.front().atMs, 0.8 * CaptureFile::kSpanMs);

    // What the tool sends is logged and answered by nothing.
    port.send(parameter(1, 5, 0x9B, 0));
    const std::string parameterLine = "parameter  AA 01 05 9B 00 4B checksum=ok not acted on "
                                      "(replay)";
    const auto start = Clock::now();
    // Another process writes the log, so the file is read again until the line appears or the
    // patience runs out.
    while (fileText(log).find(parameterLine) == std::string::npos && msSince(start) < kPatienceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string text = fileText(log);
    EXPECT_NE(text.find("connect    AA 55 48 07 16 64 checksum=ok not acted on (replay)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(parameterLine), std::string::npos) << text;
    // After the capture has played, 100 ms of silence shows nothing further is sent.
    EXPECT_TRUE(port.readFor(100).empty()) << "nothing after the capture's end";
    sim.terminate();
    EXPECT_EQ(sim.wait(), 0);
    const std::string errors = sim.errors();
    EXPECT_NE(errors.find("replaying " + capture.path.string() + " (3 received blocks"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("the capture is over"), std::string::npos) << errors;
}

TEST(EcusimProgram, ReplayLoopsAtTheSpeedAsked)
{
    TempDir dir;
    const CaptureFile capture(dir.path / "run.capture");
    struct Case
    {
        std::vector<std::string> options;
        int rounds;
        double atLeastMs; // first byte to last, at the least
    };
    const Case cases[] = {
        {{"--loop", "--speed", "4"}, 3, 0.0},
        {{"--speed", "0.5"}, 1, 0.8 * 2 * CaptureFile::kSpanMs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> args{"--replay", capture.path.string(), "--log",
                                      (dir.path / "log").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Sim sim(args);
        const std::string path = sim.firstLine();
        ASSERT_FALSE(path.empty()) << sim.errors();
        Port port(path);
        port.send(protocol::commandFrame(protocol::kCmdConnect));
        Bytes expected;
        for (int i = 0; i < c.rounds; ++i)
            expected.insert(expected.end(), capture.received.begin(), capture.received.end());
        const auto pieces = port.readFor(kPatienceMs, [&](const std::vector<Port::Piece> &read) {
            return join(read).size() >= expected.size();
        });
        const Bytes got = join(pieces);
        ASSERT_GE(got.size(), expected.size());
        // Only the first expected.size() bytes are compared, since a looping replay keeps sending
        // after the read ends.
        EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(expected.size())), expected);
        EXPECT_GE(pieces.back().atMs - pieces.front().atMs, c.atLeastMs);
    }
}

// A malformed capture ends the program with status 2 and a message of file name, colon and line
// number. An unreadable capture gives status 1.
TEST(EcusimProgram, AMalformedCaptureIsRefusedWithItsLineNumber)
{
    TempDir dir;
    struct Case
    {
        const char *text;
        const char *message; // after "<file>:"
    };
    const Case cases[] = {
        {"# capture\n0 tx AA 55 48 07 16 64\n35 rx 55 zz\n", "3: 'zz' is not a byte"},
        {"10 rx 55\n5 rx AA\n", "2: the time 5 is before the time 10"},
        {"time,elapsed (s),event\n", "1: the time 'time,elapsed' is not a whole number"},
        {"\n\n12 up 55\n", "3: the direction 'up' is neither rx nor tx"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A new file per case, named with a counter, so no case reads what an earlier one wrote.
        const fs::path file = dir.path / ("bad" + std::to_string(n++));
        std::ofstream(file) << c.text;
        Sim sim({"--replay", file.string()});
        EXPECT_EQ(sim.wait(), 2);
        const std::string errors = sim.errors();
        EXPECT_NE(errors.find(file.string() + ":" + c.message), std::string::npos) << errors;
    }
    Sim missing({"--replay", (dir.path / "absent").string()});
    EXPECT_EQ(missing.wait(), 1);
    EXPECT_NE(missing.errors().find("cannot read the capture"), std::string::npos);
}

TEST(EcusimProgram, WhatIsNoCaptureFileEndsWithStatus2AtOnce)
{
    TempDir dir;
    const fs::path pipe = dir.path / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path longLine = dir.path / "long";
    // A valid first line followed by a line of 1 << 20 'A' characters.
    std::ofstream(longLine) << "0 tx AA 55 48 07 16 64\n" << std::string(1 << 20, 'A') << "\n";
    struct Case
    {
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {pipe.string(), "the capture " + pipe.string() + " is a named pipe"},
        {dir.path.string(), "the capture " + dir.path.string() + " is a folder"},
        {"/dev/zero", "the capture /dev/zero is a device"},
        {longLine.string(), longLine.string() + ":2: the line is longer than"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        Sim sim({"--replay", c.path});
        // A pipe nobody writes to would hold it for ever: no end within the wait is a fault.
        const auto status = sim.wait();
        EXPECT_EQ(status, 2);
        // A program still running after the wait is killed and reaped, so the errors() read below
        // reaches end of file instead of blocking.
        if (!status) {
            sim.signal(SIGKILL);
            sim.wait();
        }
        const std::string errors = sim.errors();
        // rfind starting at 0 can match only at position 0, so the message must be the first thing
        // on standard error.
        EXPECT_EQ(errors.rfind("ecusim: " + c.says, 0), 0u) << errors;
    }
}

// The second rx block is recorded 11035000 - 35000 = 11000000 µs after the first. The simulator
// must warn about the gap and still send the first block, and only those two bytes are awaited.
TEST(EcusimProgram, ReplayWarnsOfALongGapAndPlaysOn)
{
    TempDir dir;
    const fs::path file = dir.path / "gap.capture";
    std::ofstream(file) << "0 tx AA 55 48 07 16 64\n"
                           "35000 rx 55 01\n"
                           "11035000 rx 55 02\n";
    Sim sim({"--replay", file.string()});
    const std::string path = sim.firstLine();
    ASSERT_FALSE(path.empty()) << sim.errors();
    Port port(path);
    ASSERT_TRUE(port.ok());
    port.send(protocol::commandFrame(protocol::kCmdConnect));
    const auto pieces = port.readFor(
        kPatienceMs, [](const std::vector<Port::Piece> &read) { return join(read).size() >= 2; });
    EXPECT_EQ(join(pieces), (Bytes{0x55, 0x01})) << "the replay plays";
    sim.terminate();
    EXPECT_EQ(sim.wait(), 0);
    const std::string errors = sim.errors();
    EXPECT_NE(errors.find("ecusim: warning: " + file.string() +
                          ":3: 11.000 s pass between the block received on line 2 and this one"),
              std::string::npos)
        << errors;
}
