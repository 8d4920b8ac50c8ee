/*
 * Builds and recognises the frames of the serial protocol. Host frames are six bytes, either a
 * command or a parameter write, and end in an additive checksum of the first five bytes. ECU
 * frames have a fixed size and are bracketed by kEcuStart and kEcuEnd. ecuFrameStart finds where
 * such a frame begins in received bytes, and routeEcuFrame sends it to table or live handling.
 */
#include "protocol/frames.h"

#include "numeric/runtimeerror.h"
#include "protocol/models.h"

#include <algorithm>

namespace protocol {

// Sum modulo 256 of at most the first five bytes, so passing a whole six-byte frame ignores its
// checksum byte: AA 55 48 07 16 gives 0x64.
std::uint8_t checksum(std::span<const std::uint8_t> firstFive)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < 5 && i < firstFive.size(); ++i)
        sum += firstFive[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

HostFrame commandFrame(std::uint8_t code)
{
    HostFrame f{kHostStart, 0x55, 0x48, 0x07, code, 0};
    f[5] = checksum(f);
    return f;
}

int parameterWidth(int modelCode, int position)
{
    // Air-fuel models send the listed positions as two bytes and every other position as one;
    // other models send every position as two bytes except 11 and 12.
    if (isAirFuel(modelCode)) {
        static constexpr int wide[] = {7, 9, 14, 33, 35, 37, 39, 41, 43, 45, 47, 57};
        return std::find(std::begin(wide), std::end(wide), position) != std::end(wide) ? 2 : 1;
    }
    return position == 11 || position == 12 ? 1 : 2;
}

HostFrame parameterFrame(int modelCode, int position, const ParamBytes &image)
{
    // image[position + 1] is read even for a one-byte parameter, so that index must lie inside the
    // image, or SubscriptOutOfRange is raised.
    if (position < 0 || position + 1 >= static_cast<int>(image.size()))
        throw numeric::RuntimeError::subscriptOutOfRange();
    const auto p = static_cast<std::size_t>(position);
    HostFrame f{kHostStart,
                static_cast<std::uint8_t>(parameterWidth(modelCode, position)),
                static_cast<std::uint8_t>(position),
                image[p],
                image[p + 1],
                0};
    f[5] = checksum(f);
    return f;
}

std::optional<ParsedHostFrame> parseHostFrame(std::span<const std::uint8_t, 6> bytes)
{
    if (bytes[0] != kHostStart)
        return std::nullopt;
    ParsedHostFrame f;
    // A bad checksum still gives a parsed frame, and checksumOk tells the caller. A frame of
    // neither shape comes back with kind left at its default.
    f.checksumOk = checksum(bytes) == bytes[5];
    if (bytes[1] == 0x55 && bytes[2] == 0x48 && bytes[3] == 0x07) {
        f.kind = ParsedHostFrame::Kind::Command;
        f.code = bytes[4];
    } else if (bytes[1] == 1 || bytes[1] == 2) {
        f.kind = ParsedHostFrame::Kind::Parameter;
        f.width = bytes[1];
        f.position = bytes[2];
        f.first = bytes[3];
        f.second = bytes[4];
    }
    return f;
}

bool isEcuFrame(std::span<const std::uint8_t> block)
{
    return block.size() >= kEcuFrameSize && block[0] == kEcuStart &&
           block[kEcuFrameSize - 1] == kEcuEnd;
}

std::optional<std::size_t> ecuFrameStart(std::span<const std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A start byte counts only at the start of the buffer or right after an end byte, and the
        // byte where its end would fall must be an end byte. A candidate whose end lies past the
        // buffer is still returned.
        const bool opens = bytes[i] == kEcuStart && (i == 0 || bytes[i - 1] == kEcuEnd);
        const std::size_t last = i + kEcuFrameSize - 1;
        if (opens && (last >= bytes.size() || bytes[last] == kEcuEnd))
            return i;
    }
    return std::nullopt;
}

EcuFrameKind routeEcuFrame(std::span<const std::uint8_t> frame, bool tableRequested)
{
    // A table-kind frame goes to table handling only when a table was requested; any other frame
    // is taken as live.
    return frame[1] == kTableKind && tableRequested ? EcuFrameKind::Table : EcuFrameKind::Live;
}

} // namespace protocol
