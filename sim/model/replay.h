#pragma once

#include "capture/lineformat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ecusim {

// The received side of a line capture, as the unit is to send it again.
struct ReplayScript
{
    struct Block
    {
        // When the tool had received the block, in ms after the capture's first line (the
        // tool's connect command, as a rule).
        double atMs = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Block> blocks;
};

// The blocks the tool received; the frames it sent are left out, they only place time 0.
ReplayScript replayScript(const std::vector<capture::Block> &capture);

// A capture's line holds one block as the serial port handed it over: at most one read's
// worth (4096 bytes), three characters a byte. A line far longer is no capture, and is not
// read on without end to find that out.
inline constexpr std::size_t kMaxCaptureLineLength = 64 * 1024;
// The unit silent for longer than this between two received blocks: a tool gives up on it long
// before, so a replay of such a capture shows a lost link there. Worth a warning, no error.
inline constexpr double kLongReplayGapMs = 10'000;

// A capture file read for playing back, with what is odd about it: one text a long gap, "line
// N: ...".
struct ReplayFile
{
    ReplayScript script;
    std::vector<std::string> warnings;
};

// Why a capture file cannot be played: the text (the file's name first, and the line's number
// where one line is at fault), and the exit status: 2 for what is no capture to play, 1 for a
// file that could not be read.
struct ReplayFileError
{
    std::string message;
    int exitStatus = 2;
};

// Reads the capture at `path`. Only a regular file is read: a named pipe, a folder or a device
// is refused before it is opened, so that nothing waits for a writer or reads without end.
std::variant<ReplayFile, ReplayFileError> readReplayFile(const std::string &path);

// One block as it is to leave: byte i at startMs + i * byteMs.
struct ScheduledBlock
{
    double startMs = 0;
    double byteMs = 0;
    std::vector<std::uint8_t> bytes;
};

// Plays a script back in time with a clock of its own: time 0 of the capture is the moment
// the tool first spoke (start()). Within a block the bytes leave at the line's rate, so that
// the block's last byte arrives when the capture saw it arrive; a block never starts before
// the one before it has left. `speed` divides every time, the line's rate included. Knows no
// clock: times are passed in, in milliseconds.
class Replayer
{
public:
    Replayer(ReplayScript script, double speed, bool loop);

    // The tool spoke at `nowMs`: the capture starts from its beginning. Once only.
    void start(double nowMs);
    bool started() const { return m_started; }

    // The next block, starting no earlier than `notBeforeMs` (when the line is free again).
    // With the loop, the capture starts again from its beginning as soon as it is over, so
    // the first block follows the last as it followed the capture's start. Nothing when the
    // capture is over (and not looped) or holds no received block.
    std::optional<ScheduledBlock> nextBlock(double notBeforeMs);
    // The capture was played to its end and is not looped.
    bool finished() const;
    // How often the capture started again.
    long rounds() const { return m_rounds; }

private:
    ReplayScript m_script;
    double m_speed;
    bool m_loop;
    bool m_started = false;
    double m_originMs = 0;
    std::size_t m_next = 0;
    long m_rounds = 0;
};

} // namespace ecusim
