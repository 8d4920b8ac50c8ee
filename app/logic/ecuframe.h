#pragma once

#include "protocol/frames.h"
#include "protocol/models.h"

#include <cstdint>
#include <span>
#include <stdexcept>

namespace logic {

// One ECU frame of exactly 32 bytes. The fixed extent lets the decoders index any offset
// without a check of their own.
using EcuFrame = std::span<const std::uint8_t, protocol::kEcuFrameSize>;

// The first 32 bytes of a received block; throws std::invalid_argument for a shorter one, which
// the header check has already rejected.
inline EcuFrame ecuFrame(std::span<const std::uint8_t> block)
{
    if (block.size() < protocol::kEcuFrameSize)
        throw std::invalid_argument("an ECU frame has 32 bytes");
    return block.first<protocol::kEcuFrameSize>();
}

// The divisor of every speed formula; throws std::invalid_argument before identification,
// when it is still 0 and a speed would come out infinite.
inline int requireModelCode(int modelCode)
{
    if (!protocol::modelCodeOf(modelCode))
        throw std::invalid_argument("no ECU model identified");
    return modelCode;
}

} // namespace logic
