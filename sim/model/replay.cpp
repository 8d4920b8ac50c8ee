#include "model/replay.h"

#include "model/stream.h"

#include <algorithm>
#include <stdexcept>

namespace ecusim {

ReplayScript replayScript(const std::vector<capture::Block> &capture)
{
    ReplayScript script;
    if (capture.empty())
        return script;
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
    if (!(speed > 0))
        throw std::invalid_argument("a replay's speed is above 0");
}

void Replayer::start(double nowMs)
{
    if (m_started)
        return;
    m_started = true;
    m_originMs = nowMs;
}

bool Replayer::finished() const
{
    return m_started && (m_script.blocks.empty() || (!m_loop && m_next >= m_script.blocks.size()));
}

std::optional<ScheduledBlock> Replayer::nextBlock(double notBeforeMs)
{
    if (!m_started || m_script.blocks.empty())
        return std::nullopt;
    if (m_next >= m_script.blocks.size()) {
        if (!m_loop)
            return std::nullopt;
        m_next = 0;
        m_originMs = notBeforeMs;
        ++m_rounds;
    }
    const ReplayScript::Block &block = m_script.blocks[m_next++];
    ScheduledBlock out;
    out.byteMs = kByteMs / m_speed;
    const double arrivedMs = m_originMs + block.atMs / m_speed;
    const double sendingMs = static_cast<double>(block.bytes.size() - 1) * out.byteMs;
    out.startMs = std::max(arrivedMs - sendingMs, notBeforeMs);
    out.bytes = block.bytes;
    return out;
}

} // namespace ecusim
