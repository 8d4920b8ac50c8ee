/*
 * Splits the incoming bytes into host frames, garbage runs and given-up partial frames, each
 * returned as a Piece stamped with the time of its last byte. feed first runs expire, so stale
 * bytes never join new ones, and then sorts each byte in turn. The caller calls expire on its own
 * when nextExpiry says so.
 */
#include "model/hostframer.h"

namespace ecusim {

namespace {
// A long run of garbage is logged in pieces, so each log line stays readable.
constexpr std::size_t kGarbageRun = 32;
} // namespace

void HostFramer::flushGarbage(std::vector<Piece> &out)
{
    if (m_garbage.empty())
        return;
    out.push_back({Piece::Kind::Garbage, std::move(m_garbage), std::nullopt, m_lastByteMs});
    m_garbage.clear();
}

std::vector<HostFramer::Piece> HostFramer::expire(double nowMs)
{
    std::vector<Piece> out;
    // The gap must be strictly greater than the limit. With a 20 ms limit and the last byte at 100
    // ms, expire(120) keeps the frame and expire(120.5) gives it up.
    if (nowMs - m_lastByteMs <= m_gapLimitMs)
        return out;
    flushGarbage(out);
    if (!m_frame.empty()) {
        out.push_back({Piece::Kind::Incomplete, std::move(m_frame), std::nullopt, m_lastByteMs});
        m_frame.clear();
    }
    return out;
}

std::optional<double> HostFramer::nextExpiry() const
{
    if (m_frame.empty() && m_garbage.empty())
        return std::nullopt;
    return m_lastByteMs + m_gapLimitMs;
}

std::vector<HostFramer::Piece> HostFramer::feed(std::span<const std::uint8_t> bytes, double nowMs)
{
    std::vector<Piece> out = expire(nowMs);
    for (std::uint8_t b : bytes) {
        m_lastByteMs = nowMs;
        // A byte other than 0xAA is garbage only when no frame is in progress; inside a frame,
        // 0xAA is an ordinary byte.
        if (m_frame.empty() && b != protocol::kHostStart) {
            m_garbage.push_back(b);
            // Garbage goes out in runs of kGarbageRun bytes, so 70 stray bytes give pieces of 32,
            // 32 and then 6 when a frame starts or the gap expires.
            if (m_garbage.size() == kGarbageRun)
                flushGarbage(out);
            continue;
        }
        flushGarbage(out);
        m_frame.push_back(b);
        if (m_frame.size() == 6) {
            const std::span<const std::uint8_t, 6> six(m_frame.data(), 6);
            out.push_back(
                {Piece::Kind::Frame, std::move(m_frame), protocol::parseHostFrame(six), nowMs});
            m_frame.clear();
        }
    }
    return out;
}

} // namespace ecusim
