#pragma once

#include "logic/ecuframe.h"
#include "logic/receive.h"
#include "protocol/frames.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>

// Builds ECU frames byte by byte for the link logic tests.
class FrameBuilder
{
public:
    explicit FrameBuilder(std::uint8_t kind)
    {
        m_bytes[0] = protocol::kEcuStart;
        m_bytes[1] = kind;
        m_bytes[31] = protocol::kEcuEnd;
    }

    FrameBuilder &byte(std::size_t offset, int value)
    {
        m_bytes[offset] = static_cast<std::uint8_t>(value);
        return *this;
    }

    // wHigh,Low = value: high byte at `high`, low byte at `low`.
    FrameBuilder &word(std::size_t high, std::size_t low, int value)
    {
        m_bytes[high] = static_cast<std::uint8_t>(value / 256);
        m_bytes[low] = static_cast<std::uint8_t>(value % 256);
        return *this;
    }

    logic::EcuFrame frame() const { return m_bytes; }
    const std::array<std::uint8_t, 32> &bytes() const { return m_bytes; }

private:
    std::array<std::uint8_t, 32> m_bytes{};
};

inline protocol::HostFrame hostFrame(std::initializer_list<int> v)
{
    protocol::HostFrame f{};
    std::size_t i = 0;
    for (int b : v)
        f[i++] = static_cast<std::uint8_t>(b);
    return f;
}

// The parameter frame the next accepted ECU frame sends, a whole spacing after the last one,
// as the receive path sends it and the port takes it; nothing when none is pending.
inline std::optional<logic::OutgoingParameter> sendNextParameter(LinkState &state)
{
    const std::chrono::nanoseconds now = state.lastParameterAt
                                             ? *state.lastParameterAt + logic::kParameterSpacing
                                             : std::chrono::nanoseconds{0};
    const logic::PacingStep step = logic::frameApplied(state, now, false);
    if (step.send)
        logic::parameterLeft(state, step.send->position, now);
    return step.send;
}
