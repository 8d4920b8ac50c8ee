#pragma once

#include "protocol/frames.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ecusim {

// Cuts the byte stream from the tool into six-byte host frames. A frame starts with 0xAA;
// bytes before it are garbage. A frame whose bytes stop coming for longer than the gap limit
// is given up, so that a frame broken off by the tool closing its port does not swallow the
// start of the next one. A frame with a bad checksum is dropped whole: the unit does not hunt
// for a frame start inside it.
class HostFramer
{
public:
    struct Piece
    {
        enum class Kind { Frame, Garbage, Incomplete } kind = Kind::Frame;
        std::vector<std::uint8_t> bytes;
        std::optional<protocol::ParsedHostFrame> frame; // Kind::Frame only
        double atMs = 0;                                // when its last byte arrived
    };

    explicit HostFramer(double gapLimitMs = 20.0) : m_gapLimitMs(gapLimitMs) {}

    // Bytes that arrived at `nowMs`; returns the pieces they complete, in order.
    std::vector<Piece> feed(std::span<const std::uint8_t> bytes, double nowMs);
    // Gives up a frame or a garbage run whose bytes stopped coming.
    std::vector<Piece> expire(double nowMs);
    // When expire() next has something to do, if ever.
    std::optional<double> nextExpiry() const;

private:
    void flushGarbage(std::vector<Piece> &out);

    double m_gapLimitMs;
    std::vector<std::uint8_t> m_frame;
    std::vector<std::uint8_t> m_garbage;
    double m_lastByteMs = 0;
};

} // namespace ecusim
