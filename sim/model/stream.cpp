/*
 * Builds the byte sequences the simulated unit streams, with planned faults and silences, and
 * turns byte counts into line times. Streamer::next alternates table and live frames while table
 * frames are on. Every faultEvery-th frame is swapped for a damaged copy, taking the plan's faults
 * in turn. After every silentAfter-th frame a down window is marked. The faults draw from the
 * Streamer's generator, seeded from the plan, so one seed gives a repeatable run.
 */
#include "model/stream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ecusim {

namespace {

struct FaultEntry
{
    FaultKind kind;
    std::string_view name;
};

// One table serves both directions: faultName and faultByName.
constexpr std::array<FaultEntry, 6> kFaults{{
    {FaultKind::Garbage, "garbage"},
    {FaultKind::Trailer, "trailer"},
    {FaultKind::Header, "header"},
    {FaultKind::Drop, "drop"},
    {FaultKind::Insert, "insert"},
    {FaultKind::Model, "model"},
}};

constexpr double kForever = std::numeric_limits<double>::infinity();

int uniform(std::minstd_rand &rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

} // namespace

std::string_view faultName(FaultKind kind)
{
    for (const auto &f : kFaults)
        if (f.kind == kind)
            return f.name;
    // Returned for a kind the table does not list.
    return "?";
}

std::optional<FaultKind> faultByName(std::string_view name)
{
    for (const auto &f : kFaults)
        if (f.name == name)
            return f.kind;
    return std::nullopt;
}

std::vector<std::uint8_t> applyFault(const EcuFrame &frame, FaultKind kind, std::minstd_rand &rng)
{
    std::vector<std::uint8_t> out(frame.begin(), frame.end());
    switch (kind) {
    case FaultKind::Garbage: {
        // A burst of 1 to 31 random bytes goes in front of the frame.
        std::vector<std::uint8_t> burst(static_cast<std::size_t>(uniform(rng, 1, 31)));
        for (auto &b : burst)
            b = static_cast<std::uint8_t>(uniform(rng, 0, 255));
        out.insert(out.begin(), burst.begin(), burst.end());
        break;
    }
    case FaultKind::Trailer:
        out.back() = 0x00;
        break;
    case FaultKind::Header:
        out.front() = 0x00;
        break;
    case FaultKind::Drop:
        // Drop and Insert never use position 0, so the first byte stays in place.
        out.erase(out.begin() + uniform(rng, 1, 30));
        break;
    case FaultKind::Insert:
        out.insert(out.begin() + uniform(rng, 1, 31),
                   static_cast<std::uint8_t>(uniform(rng, 0, 255)));
        break;
    case FaultKind::Model:
        out[1] = kUnknownModelByte;
        break;
    }
    return out;
}

Streamer::Streamer(StreamPlan plan) : m_plan(std::move(plan)), m_rng(m_plan.seed) {}

Transmission Streamer::next(const Ecu &ecu, const LiveValues &values, double startMs)
{
    Transmission t;
    t.index = ++m_index;
    // A table frame only follows a live one, so with table frames on they alternate; with them off
    // every frame is live.
    t.table = m_lastWasLive && ecu.tableFramesOn();
    m_lastWasLive = !t.table;
    const EcuFrame frame = t.table ? ecu.tableFrame() : ecu.liveFrame(values);

    if (m_plan.faultEvery > 0 && !m_plan.faults.empty() && t.index % m_plan.faultEvery == 0) {
        // Example: faultEvery 10 and faults [drop, header] give drop on frame 10, header on 20,
        // drop again on 30.
        const auto turn = static_cast<std::size_t>(t.index / m_plan.faultEvery - 1);
        t.fault = m_plan.faults[turn % m_plan.faults.size()];
        t.bytes = applyFault(frame, *t.fault, m_rng);
    } else {
        t.bytes.assign(frame.begin(), frame.end());
    }

    // Uses the byte count after any fault, which may have changed the length.
    const double endMs = startMs + lineTime(t.bytes.size());
    // A silence with no end that has begun by this frame's end is not replaced by a new window.
    const bool downForGood = m_downFromMs <= endMs && m_downUntilMs == kForever;
    if (m_plan.silentAfter > 0 && t.index % m_plan.silentAfter == 0 && !downForGood) {
        m_downFromMs = endMs;
        // A negative silentForMs keeps the line down for good.
        m_downUntilMs =
            m_plan.silentForMs < 0 ? kForever : endMs + static_cast<double>(m_plan.silentForMs);
    }
    return t;
}

double Streamer::lineTime(std::size_t n) const
{
    // Without pacing, bytes take no line time.
    return m_plan.pacing ? static_cast<double>(n) * kByteMs : 0.0;
}

double Streamer::handOverTime(double arrivalMs) const
{
    if (m_plan.usbLatencyMs <= 0)
        return arrivalMs;
    const double latency = m_plan.usbLatencyMs;
    // Rounds up to the next latency tick: latency 16 turns arrival 33 into 48, while 32 stays 32.
    return std::ceil(arrivalMs / latency) * latency;
}

double Streamer::nextStart(double startMs, std::size_t n) const
{
    // The longer of the period and the frame's line time: period 50 with line time 60 gives start
    // + 60.
    return startMs + std::max(static_cast<double>(m_plan.periodMs), lineTime(n));
}

} // namespace ecusim
