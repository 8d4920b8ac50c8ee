#pragma once

#include "model/ecu.h"
#include "protocol/frames.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace ecusim {

// One character on the line, in milliseconds.
constexpr double kByteMs = protocol::kByteTime.count();

// Faults the unit can put on its frames on demand.
enum class FaultKind {
    Garbage, // a burst of 1 to 31 random bytes before the frame
    Trailer, // last byte 0x00 instead of 0xAA
    Header,  // first byte 0x00 instead of 0x55
    Drop,    // one byte inside the frame left out: the line slips by one
    Insert,  // one random byte put inside the frame
    Model,   // byte 1 an unknown model byte (5)
};

std::string_view faultName(FaultKind kind);
std::optional<FaultKind> faultByName(std::string_view name);

// The frame's bytes as they leave with the fault applied.
std::vector<std::uint8_t> applyFault(const EcuFrame &frame, FaultKind kind, std::minstd_rand &rng);

struct StreamPlan
{
    int periodMs = 40;        // frame start to frame start; 0: back to back
    bool pacing = true;       // bytes leave at the line rate
    bool wholeFrames = false; // one write per frame instead of one per byte
    // Bytes are handed over in bursts every this many milliseconds, what arrived since the
    // last one, as a USB serial adapter's latency timer does; 0: each byte at its line time.
    int usbLatencyMs = 0;
    std::vector<FaultKind> faults;
    long faultEvery = 0;   // every Nth frame carries a fault (the kinds take turns); 0: none
    long silentAfter = 0;  // line goes down after every N frames; 0: never
    long silentForMs = -1; // how long it stays down; negative: for good
    std::uint32_t seed = 1;
};

// One frame as it leaves.
struct Transmission
{
    std::vector<std::uint8_t> bytes;
    long index = 0; // 1 for the first frame after the connect command
    bool table = false;
    std::optional<FaultKind> fault;
};

// Decides what the unit sends, frame by frame, and when the line is down. Knows no clock of its
// own: times are passed in, in milliseconds.
class Streamer
{
public:
    explicit Streamer(StreamPlan plan);

    const StreamPlan &plan() const { return m_plan; }

    // The next frame, to start leaving at `startMs`: live frames, with a table frame after each
    // live frame while the unit sends tables. A silence that this frame starts begins when its
    // last byte has left.
    Transmission next(const Ecu &ecu, const LiveValues &values, double startMs);

    // Whether the line is down (an unplugged cable) at `nowMs`, and until when.
    bool lineDown(double nowMs) const { return nowMs >= m_downFromMs && nowMs < m_downUntilMs; }
    double downUntil() const { return m_downUntilMs; }

    // Line time of n bytes when pacing, else 0; and the earliest start of the frame after one
    // that started at `startMs` with n bytes.
    double lineTime(std::size_t n) const;
    double nextStart(double startMs, std::size_t n) const;
    // When a byte that reaches the far end of the line at `arrivalMs` is handed over to the
    // tool: at once, or at the adapter's next latency-timer tick (ticks at whole multiples of
    // the latency from the clock's zero).
    double handOverTime(double arrivalMs) const;

private:
    StreamPlan m_plan;
    std::minstd_rand m_rng;
    long m_index = 0;
    bool m_lastWasLive = false;
    double m_downFromMs = std::numeric_limits<double>::infinity();
    double m_downUntilMs = std::numeric_limits<double>::infinity();
};

} // namespace ecusim
