#pragma once

#include "protocol/frames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ecusim {

// The four units the tool knows, by the model byte they report.
enum class Unit { Ign6, Ign4, Af606, Af404 };

// Mode of an A/F unit, reported as its mode byte at image position 12.
enum class AfMode { Idle, IdleTurboOffered, Turbo };

constexpr std::uint8_t kModeIdle = 255;
constexpr std::uint8_t kModeIdleTurboOffered = 251;
// The turbo value the unit reports after being switched to turbo. The tool writes 252 to ask
// for table frames, so the unit's own turbo value must differ from it to show the request
// taking effect.
constexpr std::uint8_t kModeTurbo = 253;
constexpr std::uint8_t kModeTurboWithTable = 252;

constexpr std::uint8_t kUnknownModelByte = 5;

std::string_view unitName(Unit unit);
std::optional<Unit> unitByName(std::string_view name);
std::uint8_t modelByteOf(Unit unit);
bool isAirFuel(Unit unit);

struct LotDate
{
    int year = 2024;
    int month = 3;
    int day = 21;
};
// L = (year mod 100) * 512 + month * 32 + day.
std::uint16_t lotWord(const LotDate &date);

struct UnitConfig
{
    Unit unit = Unit::Ign6;
    AfMode mode = AfMode::Idle; // A/F units only
    bool offerOther = false;    // ignition units only: the other cylinder count can be chosen
    LotDate lot;
};

using Image = protocol::ParamBytes;
using EcuFrame = std::array<std::uint8_t, protocol::kEcuFrameSize>;

// What the running engine shows at one moment; the frame encodings are applied by Ecu.
struct LiveValues
{
    double rpm = 0;
    double o2Volts = 0;
    double airCelsius = 0;
    double mapKpa = 0;
    double coolantCelsius = 0;
    double tpsVolts = 0;
    int idleStep = 0; // A/F units: idle stepper position 0..255
    int afStep = 0;   // A/F units: A/F stepper position 0..255
};

// What the unit did with one host frame, for the log.
struct Reaction
{
    enum class Kind {
        Connected,
        AlreadyStreaming,
        Stored,
        ModeByteKept,
        TableStarted,
        PositionOutOfRange,
        Written,
        Switched,
        SwitchNotOffered,
        BadChecksum,
        UnknownCommand,
        UnknownFrame,
    } kind = Kind::UnknownFrame;
    std::vector<int> positions; // positions actually changed
    std::string detail;
};

// The stored state a write command keeps: the parameter image and, for ignition units, the
// cylinder count (which the switch command changes and which is no image position).
struct FlashContent
{
    Unit unit = Unit::Ign6;
    Image image{};
};

// The ECU model: stored parameter positions, flash, configuration switches and frame building.
// No I/O and no clock: the caller feeds host frames and asks for frames to send.
class Ecu
{
public:
    explicit Ecu(const UnitConfig &config);

    // Parameter image a fresh unit of this configuration holds.
    static Image defaultImage(const UnitConfig &config);

    Unit unit() const { return m_unit; }
    bool isAirFuel() const { return ecusim::isAirFuel(m_unit); }
    std::uint8_t modelByte() const { return modelByteOf(m_unit); }
    int modelCode() const;
    // Ignition: 3 from a 6-cylinder unit or 2 from a 4-cylinder unit when the other count is
    // offered, 0 otherwise. A/F units: not used (0).
    std::uint8_t offerByte() const;
    bool offersOther() const { return m_offerOther; }
    AfMode mode() const;

    bool streaming() const { return m_streaming; }
    bool tableFramesOn() const;

    const Image &stored() const { return m_stored; }
    const FlashContent &flash() const { return m_flash; }
    // Replaces stored state and flash by a flash kept from an earlier run. The unit must be this
    // one or, for an ignition unit offering the other count, its twin; otherwise nothing changes
    // and the reason is returned.
    std::optional<std::string> restoreFlash(const FlashContent &content);

    Reaction handle(const protocol::ParsedHostFrame &frame);

    EcuFrame liveFrame(const LiveValues &values) const;
    EcuFrame tableFrame() const;

    // Engine speed words the stored image holds, for the engine to respect the limits.
    double idleSpeedTarget() const;
    double ratedSpeed() const; // 0 when the word is 0

private:
    Reaction storeParameter(const protocol::ParsedHostFrame &frame);
    Reaction switchConfiguration();

    Unit m_unit;
    bool m_offerOther;
    bool m_streaming = false;
    Image m_stored;
    FlashContent m_flash;
};

// Speed word for a period: 30000000 / modelCode / rpm, rounded, kept within 1..65535.
std::uint16_t periodWord(int modelCode, double rpm);

} // namespace ecusim
