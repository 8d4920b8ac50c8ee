#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace protocol {

// The line: 9600 baud, 8 data bits, no parity, 1 stop bit: ten bits a character.
constexpr int kLineBaud = 9600;
constexpr int kBitsPerCharacter = 10;
// One character on the line: 1.04 ms.
constexpr std::chrono::duration<double, std::milli> kByteTime =
    std::chrono::duration<double>(kBitsPerCharacter) / kLineBaud;

// Frames the tool sends: six bytes, 0xAA first, checksum last.
using HostFrame = std::array<std::uint8_t, 6>;

constexpr std::uint8_t kHostStart = 0xAA;
constexpr std::uint8_t kCmdConnect = 0x16;
constexpr std::uint8_t kCmdWrite = 0x1A;
constexpr std::uint8_t kCmdSwitch = 0x0D;

// Frames the ECU sends: 32 bytes between 0x55 and 0xAA, no checksum.
constexpr std::size_t kEcuFrameSize = 32;
constexpr std::uint8_t kEcuStart = 0x55;
constexpr std::uint8_t kEcuEnd = 0xAA;
constexpr std::uint8_t kTableKind = 0xA5;

constexpr std::size_t kImageSize = 64;
using ParamBytes = std::array<std::uint8_t, kImageSize>;

// Low 8 bits of the sum of bytes 0 to 4.
std::uint8_t checksum(std::span<const std::uint8_t> firstFive);

// AA 55 48 07 code checksum.
HostFrame commandFrame(std::uint8_t code);

// 1 or 2: how many image bytes the ECU takes from a parameter frame for this position.
int parameterWidth(int modelCode, int position);

// AA width position image[position] image[position+1] checksum. Valid positions: 0 to 62.
HostFrame parameterFrame(int modelCode, int position, const ParamBytes &image);

// A received host frame, as the ECU sees it.
struct ParsedHostFrame
{
    enum class Kind { Command, Parameter, Unknown } kind = Kind::Unknown;
    bool checksumOk = false;
    std::uint8_t code = 0; // command code
    int width = 0;         // parameter width
    int position = 0;      // parameter position
    std::uint8_t first = 0;
    std::uint8_t second = 0;
};
// Returns nothing when the six bytes do not start with 0xAA.
std::optional<ParsedHostFrame> parseHostFrame(std::span<const std::uint8_t, 6> bytes);

// A receive block is an ECU frame when it has at least 32 bytes, byte 0 is 0x55 and byte 31
// is 0xAA. Bytes after the 32nd play no part.
bool isEcuFrame(std::span<const std::uint8_t> block);

// Where the first ECU frame starts in bytes that may begin inside one (the port was reopened
// while the ECU was sending): the first 0x55 that opens the bytes or follows a 0xAA, and whose
// 32nd byte, when it is among them, is 0xAA. Nothing when there is no such place.
std::optional<std::size_t> ecuFrameStart(std::span<const std::uint8_t> bytes);

enum class EcuFrameKind { Live, Table };
// Only meaningful for a block that passed isEcuFrame.
EcuFrameKind routeEcuFrame(std::span<const std::uint8_t> frame, bool tableRequested);

// wN,M = bN * 256 + bM.
inline int word(std::span<const std::uint8_t> frame, std::size_t high, std::size_t low)
{
    return frame[high] * 256 + frame[low];
}

// Where a live frame reports image position p (1 to 15), and where a table frame reports
// position p (33 to 59).
constexpr int liveOffset(int position)
{
    return 31 - position;
}
constexpr int tableOffset(int position)
{
    return 63 - position;
}

} // namespace protocol
