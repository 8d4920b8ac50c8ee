#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace protocol {

// The units the tool knows, by the model byte of a live frame.
struct ModelEntry
{
    std::uint8_t modelByte;
    std::int16_t modelCode;     // 6, 4 or 2: divisor of every speed formula
    std::string_view modelLine; // what the model line shows
    bool isAirFuel;
};

std::optional<ModelEntry> modelByByte(std::uint8_t modelByte);

// Engine speed in r/min for a period word, 30000000 / modelCode / period.
inline double speedFromPeriod(int modelCode, double period)
{
    return 30000000.0 / modelCode / period;
}

} // namespace protocol
