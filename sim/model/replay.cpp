/*
 * Turns a line capture into a script of received blocks and plays that script back on a clock the
 * caller passes in. readReplayFile checks that the path is a regular file, both before and after
 * opening it. It then reads the file through BoundedLineReader, hands each line to
 * capture::CaptureParser, warns about long silences and keeps every block. replayScript keeps only
 * the non-empty received blocks, timed from the capture's first block. Replayer yields nothing
 * until start(); each nextBlock call takes the next block and, with the loop, resets the origin
 * when a round ends.
 */
#include "model/replay.h"

#include "posix/filedescriptor.h"

#include "model/stream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ecusim {

namespace {

// Reads a file line by line through a buffer of its own, no line longer than the limit.
class BoundedLineReader
{
public:
    // Line is also returned for a last line that has no '\n'; TooLong leaves the reader in the
    // middle of that line.
    enum class Result { Line, End, TooLong, Failed };

    BoundedLineReader(int fd, std::size_t limit) : m_fd(fd), m_limit(limit) {}

    // The next line, without its '\n'. Failed leaves errno as the read left it.
    Result next(std::string &line)
    {
        line.clear();
        // Set once the buffer holds data for this call, so a file ending without '\n' yields its
        // tail as a Line before End.
        bool any = false;
        while (true) {
            if (m_pos == m_len) {
                const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
                // A read interrupted by a signal is simply tried again.
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return Result::Failed;
                if (n == 0)
                    return any ? Result::Line : Result::End;
                m_pos = 0;
                m_len = static_cast<std::size_t>(n);
            }
            any = true;
            const char *start = m_buffer.data() + m_pos;
            // Searches only the unread part of the buffer; a line can span several refills and is
            // appended piece by piece.
            const auto *end = static_cast<const char *>(std::memchr(start, '\n', m_len - m_pos));
            const std::size_t take = end ? static_cast<std::size_t>(end - start) : m_len - m_pos;
            // Checked before appending, so a line of exactly the limit passes: with limit 65536,
            // 60000 held and 6000 more it is TooLong.
            if (line.size() + take > m_limit)
                return Result::TooLong;
            line.append(start, take);
            m_pos += take;
            if (end) {
                // Steps over the '\n', so the next call starts on the following line.
                ++m_pos;
                return Result::Line;
            }
        }
    }

private:
    int m_fd;
    std::size_t m_limit;
    std::array<char, 16 * 1024> m_buffer{};
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
};

const char *kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    // Fallback wording for any other kind that is not a regular file.
    return "no regular file";
}

ReplayFileError notAFile(const std::string &path, mode_t mode)
{
    return {"the capture " + path + " is " + kindOf(mode) + "; --replay reads a regular file", 2};
}

ReplayFileError unreadable(const std::string &path, int reason)
{
    return {"cannot read the capture " + path + ": " + std::strerror(reason), 1};
}

} // namespace

std::variant<ReplayFile, ReplayFileError> readReplayFile(const std::string &path)
{
    // The kind first: opening a named pipe waits for someone to write to it.
    struct stat st
    {
    };
    // stat follows a symbolic link, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &st) != 0)
        return unreadable(path, errno);
    if (!S_ISREG(st.st_mode))
        return notAFile(path, st.st_mode);
    const posix::FileDescriptor fd(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return unreadable(path, errno);
    // Swapped for something else since it was looked at.
    if (::fstat(fd.get(), &st) != 0)
        return unreadable(path, errno);
    if (!S_ISREG(st.st_mode))
        return notAFile(path, st.st_mode);

    capture::CaptureParser parser;
    std::vector<capture::Block> blocks;
    ReplayFile file;
    BoundedLineReader reader(fd.get(), kMaxCaptureLineLength);
    // Time and line number of the last non-empty received block, for the gap warning.
    std::optional<std::pair<std::uint64_t, std::size_t>> lastReceived; // time and line
    std::string line;
    while (true) {
        const auto result = reader.next(line);
        if (result == BoundedLineReader::Result::End)
            break;
        // Built before parsing, so the line just read is one past the parser's count; after
        // parseLine the count itself names it.
        const std::string where = path + ":" + std::to_string(parser.lineNumber() + 1) + ": ";
        if (result == BoundedLineReader::Result::Failed)
            return ReplayFileError{where + "the file could not be read: " + std::strerror(errno),
                                   1};
        if (result == BoundedLineReader::Result::TooLong)
            return ReplayFileError{where + "the line is longer than " +
                                       std::to_string(kMaxCaptureLineLength) +
                                       " characters; this is no line capture",
                                   2};
        auto parsed = parser.parseLine(line);
        // A parse error carries its own line number and ends the reading with status 2.
        if (auto *error = std::get_if<capture::CaptureError>(&parsed))
            return ReplayFileError{path + ":" + std::to_string(error->line) + ": " + error->message,
                                   2};
        auto *block = std::get_if<capture::Block>(&parsed);
        if (!block)
            continue;
        if (block->direction == capture::Direction::Received && !block->bytes.empty()) {
            // Example: received blocks at 1,000,000 µs and 13,500,000 µs are 12,500 ms apart,
            // above 10,000, so the warning reads 12.500 s.
            if (lastReceived && static_cast<double>(block->timeUs - lastReceived->first) / 1000.0 >
                                    kLongReplayGapMs) {
                char gap[160];
                std::snprintf(gap, sizeof gap,
                              "%.3f s pass between the block received on line %zu and this one; "
                              "the replay stays silent as long",
                              static_cast<double>(block->timeUs - lastReceived->first) / 1e6,
                              lastReceived->second);
                file.warnings.push_back(where + gap);
            }
            lastReceived = std::pair{block->timeUs, parser.lineNumber()};
        }
        // Sent blocks are kept too, since replayScript takes time 0 from the first block of either
        // direction.
        blocks.push_back(std::move(*block));
    }
    file.script = replayScript(blocks);
    return file;
}

ReplayScript replayScript(const std::vector<capture::Block> &capture)
{
    ReplayScript script;
    if (capture.empty())
        return script;
    // Example: a first sent block at 5,000,000 µs and a received one at 5,120,000 µs give atMs
    // 120.
    const std::uint64_t origin = capture.front().timeUs;
    for (const capture::Block &b : capture) {
        if (b.direction != capture::Direction::Received || b.bytes.empty())
            continue;
        script.blocks.push_back({static_cast<double>(b.timeUs - origin) / 1000.0, b.bytes});
    }
    return script;
}

Replayer::Replayer(ReplayScript script, double speed, bool loop)
    : m_script(std::move(script)), m_speed(speed), m_loop(loop)
{
    // The negated test also rejects NaN, besides zero and negative speeds.
    if (!(speed > 0))
        throw std::invalid_argument("a replay's speed is above 0");
}

void Replayer::start(double nowMs)
{
    // Only the first call sets the origin; later calls change nothing.
    if (m_started)
        return;
    m_started = true;
    m_originMs = nowMs;
}

bool Replayer::finished() const
{
    // A script with no blocks counts as finished once started; a looped script with blocks never
    // does.
    return m_started && (m_script.blocks.empty() || (!m_loop && m_next >= m_script.blocks.size()));
}

std::optional<ScheduledBlock> Replayer::nextBlock(double notBeforeMs)
{
    if (!m_started || m_script.blocks.empty())
        return std::nullopt;
    if (m_next >= m_script.blocks.size()) {
        if (!m_loop)
            return std::nullopt;
        // A new round counts from when the line was free after the last block, not from the first
        // round's origin.
        m_next = 0;
        m_originMs = notBeforeMs;
        ++m_rounds;
    }
    const ReplayScript::Block &block = m_script.blocks[m_next++];
    ScheduledBlock out;
    out.byteMs = kByteMs / m_speed;
    const double arrivedMs = m_originMs + block.atMs / m_speed;
    // The start is moved back by all bytes but the last, so the last byte leaves at arrivedMs:
    // origin 1000, atMs 100, speed 2 gives 1050, and 5 bytes start at 1050 - 4 * byteMs.
    const double sendingMs = static_cast<double>(block.bytes.size() - 1) * out.byteMs;
    // Never earlier than notBeforeMs, so a block due while the line is busy starts late rather
    // than overlapping.
    out.startMs = std::max(arrivedMs - sendingMs, notBeforeMs);
    out.bytes = block.bytes;
    return out;
}

} // namespace ecusim
