#pragma once

#include "logic/ecuframe.h"
#include "protocol/frames.h"

#include <array>
#include <cstdint>
#include <initializer_list>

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
