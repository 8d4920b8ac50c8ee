#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace protocol {

// The model code of a unit: which kind it is, and the divisor of every speed formula. Stored as
// its number (LinkState, calibration files), which is 0 until a unit is identified.
enum class ModelCode : std::int16_t {
    AirFuel = 2,
    Ignition4 = 4,
    Ignition6 = 6,
};

constexpr std::int16_t number(ModelCode code)
{
    return static_cast<std::int16_t>(code);
}

// The model code a stored number stands for; nothing for 0 (no unit yet) or any other number.
constexpr std::optional<ModelCode> modelCodeOf(int number)
{
    switch (number) {
    case 2:
        return ModelCode::AirFuel;
    case 4:
        return ModelCode::Ignition4;
    case 6:
        return ModelCode::Ignition6;
    default:
        return std::nullopt;
    }
}

constexpr bool isAirFuel(int modelCode)
{
    return modelCodeOf(modelCode) == ModelCode::AirFuel;
}

constexpr bool isIgnition(int modelCode)
{
    const auto code = modelCodeOf(modelCode);
    return code == ModelCode::Ignition4 || code == ModelCode::Ignition6;
}

// The units the tool knows, by the model byte of a live frame.
struct ModelEntry
{
    std::uint8_t modelByte;
    std::int16_t modelCode;     // a ModelCode's number: 6, 4 or 2
    std::string_view modelLine; // what the model line shows
    bool isAirFuel;
};

std::optional<ModelEntry> modelByByte(std::uint8_t modelByte);

// The unit's converter: 65535 counts for 5 V.
inline constexpr double kCountsPerVolt = 13107.0;
// The manifold pressure sensor: kPa per volt of its output.
inline constexpr double kKpaPerVolt = 24.7311827957;
// Engine speed in r/min = kSpeedClock / modelCode / period word.
inline constexpr double kSpeedClock = 30000000.0;
// The A/F unit's idle speed byte counts periods of 256 speed-clock ticks.
inline constexpr double kIdleSpeedClock = kSpeedClock / 256;

// Engine speed in r/min for a period word, 30000000 / modelCode / period.
inline double speedFromPeriod(int modelCode, double period)
{
    return kSpeedClock / modelCode / period;
}

// Engine speed in r/min for an A/F unit's idle speed byte, 117187.5 / modelCode / byte.
inline double idleSpeedFromByte(int modelCode, double idleByte)
{
    return kIdleSpeedClock / modelCode / idleByte;
}

} // namespace protocol
