#pragma once

#include "model/stream.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace ecusim {

inline constexpr double kNever = std::numeric_limits<double>::infinity();
// Being this late on a write means the program was held up; the rest of the frame moves with it,
// since a line never catches up by sending faster.
inline constexpr double kSlackMs = 2.0;
// With --reader-paced, a frame held for the reader is looked at again this often, should a read
// go unreported.
inline constexpr double kReaderRecheckMs = 5.0;

// Bytes that leave the unit together, and when.
struct Chunk
{
    double dueMs;
    std::vector<std::uint8_t> bytes;
};

// Bytes queued at the times they are to leave. A write the program was late for moves the rest
// with it: a line never catches up by sending faster.
class ByteQueue
{
public:
    void push(Chunk chunk) { m_chunks.push_back(std::move(chunk)); }
    // Adds a byte to the last chunk when it is due at the same time, else queues it alone.
    void pushJoined(double dueMs, std::uint8_t byte);
    bool empty() const { return m_chunks.empty(); }
    const std::deque<Chunk> &chunks() const { return m_chunks; }

    // The first chunk due at `nowMs`, or nullptr; a partial write takes its bytes off it.
    Chunk *due(double nowMs);
    // The first chunk has left (or gone nowhere) at `nowMs`.
    void sent(double nowMs);
    // When the first chunk is due; kNever with none.
    double nextDueMs() const { return m_chunks.empty() ? kNever : m_chunks.front().dueMs; }

private:
    std::deque<Chunk> m_chunks;
};

// When the unit's bytes leave: frames keep to their period's grid, each byte leaves at its line
// time, or whole frames at once; behind a USB adapter, bytes are handed over at its latency
// ticks once they have crossed the line. Knows no clock of its own: times are passed in, in
// milliseconds.
class Schedule
{
public:
    explicit Schedule(const Streamer &streamer) : m_streamer(streamer) {}

    // The unit took the connect command at `nowMs`: its first frame is due at once.
    void connected(double nowMs) { m_nextFrameMs = nowMs; }

    // The line is free for a frame and its time has come. Behind an adapter the line is free as
    // soon as the last byte queued has crossed it, though its latency still holds bytes back.
    bool frameDue(double nowMs) const;
    // While the line is down, the next frame waits for it to come up: true when it is down.
    bool skipWhileDown(double nowMs);
    // When a frame sent at `nowMs` starts to leave: on its grid, or now when that has passed.
    double frameStart(double nowMs) const;
    // Queues a frame sent at `nowMs` and plans the next. With nobody on the other side
    // (`peerOpen` false) the next frame still waits a line's time, so the program never spins.
    void queueFrame(std::span<const std::uint8_t> bytes, double nowMs, bool peerOpen);

    ByteQueue &bytes() { return m_outgoing; }
    const ByteQueue &bytes() const { return m_outgoing; }

    // When to look again: the next byte (unless the line takes nothing for now), the next frame,
    // or soon when the reader is behind. kNever with nothing to wait for.
    double wake(double nowMs, bool streaming, bool waitingForReader, bool waitWritable) const;

    double nextFrameMs() const { return m_nextFrameMs; }

private:
    bool usb() const { return m_streamer.plan().usbLatencyMs > 0; }

    const Streamer &m_streamer;
    ByteQueue m_outgoing;
    double m_nextFrameMs = kNever;
    double m_lineFreeMs = 0; // when the last byte queued has crossed the line
};

} // namespace ecusim
