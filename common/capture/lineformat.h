#pragma once

// A line capture: every block the tool received from the unit and every frame it sent, in the
// order they crossed the serial line. A plain text file, one block per line:
//
//   <time> <direction> <bytes>
//
//   time       microseconds since the capture started, on a monotonic clock: a whole decimal
//              number, never smaller than the one on the line before
//   direction  rx: bytes the tool received, as the device handed them over
//              tx: a frame the tool sent
//   bytes      the block's bytes, two hexadecimal digits each, separated by spaces
//
// For example
//
//   # Orvane line capture
//   0 tx AA 55 48 07 16 64
//   34712 rx 55 06 00 ... AA
//
// Lines starting with '#' are comments, blank lines are skipped. Fields are separated by spaces
// or tabs; a line may end in CR LF, so a capture edited on another system still reads.

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace capture {

enum class Direction { Received, Sent };

struct Block
{
    std::uint64_t timeUs = 0;
    Direction direction = Direction::Received;
    std::vector<std::uint8_t> bytes;

    bool operator==(const Block &) const = default;
};

// "AA 55 48 07 16 64": two upper-case digits a byte, one space between bytes.
std::string hexBytes(std::span<const std::uint8_t> bytes);

// One block's line, without the line end.
std::string blockLine(std::uint64_t timeUs, Direction direction,
                      std::span<const std::uint8_t> bytes);

// The comment lines a capture starts with: what the file is, how to read its lines, and the
// wall-clock time `startedAt` at which time 0 was taken. Each line ends in '\n'.
std::string fileHeader(std::string_view startedAt);

struct CaptureError
{
    std::size_t line = 0; // 1 for the first line
    std::string message;
};

// Reads a capture line by line, checking each line and that time never goes back.
class CaptureParser
{
public:
    // The block on the next line; nothing for a comment or a blank line; or what is wrong
    // with the line, with its number.
    std::variant<std::monostate, Block, CaptureError> parseLine(std::string_view line);

    std::size_t lineNumber() const { return m_line; }

private:
    std::size_t m_line = 0;
    std::optional<std::uint64_t> m_lastTimeUs;
};

// Every block of a whole capture, or the first malformed line.
std::variant<std::vector<Block>, CaptureError> parseCapture(std::istream &in);

} // namespace capture
