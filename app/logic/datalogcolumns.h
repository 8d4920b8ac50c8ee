#pragma once

// What a datalog holds, for the datalog that writes it and for whatever reads or plots it: the
// live values it logs with their names, units and how they are written, and the words of its
// event column.

#include "logic/livedecode.h"
#include "logic/losscause.h"
#include "protocol/frames.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace logic {

// What a value measures; it decides how many decimals the value is written with.
enum class UnitKind {
    Seconds,     // time since the log started
    Speed,       // r/min
    Voltage,     // V
    Pressure,    // kPa
    Temperature, // degrees Celsius
    Steps,       // stepper-motor position, 0 to 255
    Mask,        // one bit per cylinder
};

// Decimal places of a logged value: finer than the gauges show, coarser than the frame's own
// resolution would make worth reading.
int decimals(UnitKind kind);

// A value as the datalog writes it: fixed decimals for its kind, '.' as the decimal point
// whatever the locale, no grouping.
std::string formatValue(UnitKind kind, double value);

// One live value of the window.
struct DatalogColumn
{
    std::string_view name;
    std::string_view unit; // empty for a value without a unit
    UnitKind kind;
    // The value in a decoded live frame; nothing when the unit has no such value (the idle
    // stepper of an ignition unit).
    std::optional<double> (*value)(const LiveValues &live);
};

// Every live value the window shows, in the order the datalog writes them.
inline constexpr std::array<DatalogColumn, 9> kDatalogColumns{{
    {"speed", "r/min", UnitKind::Speed,
     [](const LiveValues &v) -> std::optional<double> { return v.engineSpeed; }},
    {"TPS", "V", UnitKind::Voltage,
     [](const LiveValues &v) -> std::optional<double> { return v.throttle; }},
    {"O2", "V", UnitKind::Voltage,
     [](const LiveValues &v) -> std::optional<double> { return v.o2; }},
    {"MAP", "kPa", UnitKind::Pressure,
     [](const LiveValues &v) -> std::optional<double> { return v.manifoldPressure; }},
    {"coolant", "°C", UnitKind::Temperature,
     [](const LiveValues &v) -> std::optional<double> { return v.coolantTemperature; }},
    {"air", "°C", UnitKind::Temperature,
     [](const LiveValues &v) -> std::optional<double> { return v.airTemperature; }},
    {"idle stepper", "steps", UnitKind::Steps,
     [](const LiveValues &v) -> std::optional<double> {
         if (!v.idleStepper)
             return std::nullopt;
         return v.idleStepper->position;
     }},
    {"A/F stepper", "steps", UnitKind::Steps,
     [](const LiveValues &v) -> std::optional<double> {
         if (!v.afStepper)
             return std::nullopt;
         return v.afStepper->position;
     }},
    {"cylinder mask", "", UnitKind::Mask,
     [](const LiveValues &v) -> std::optional<double> {
         if (!v.cylinderMask)
             return std::nullopt;
         return *v.cylinderMask;
     }},
}};

// The header cell of a column: "speed (r/min)", or the bare name for a value without a unit.
std::string headerCell(const DatalogColumn &column);

// The columns around the live values: the wall-clock time first, then the seconds since the
// log started, the live values, and the event column last.
inline constexpr std::string_view kTimeHeader = "time";
inline constexpr std::string_view kElapsedHeader = "elapsed (s)";
inline constexpr std::string_view kEventHeader = "event";

// What the event column says.
namespace datalogevent {

std::string connect(int port);                               // "connect port 1"
std::string connectFailed(std::string_view why);             // "connect failed: <why>"
std::string linkLost(std::string_view cause);                // "link lost: reply time-out"
std::string linkLost(LossCause cause);                       // the words are the file's: fixed
std::string identified(std::string_view modelLine);          // "Model: VR-606 (Ignition)"
std::string parameterSent(const protocol::HostFrame &frame); // "parameter 3 = 662"
// A parameter frame by the setting it sets, as the window labels and shows it: "Ad/RPM = 101",
// "Max RPM = 6500.0 (r/min)". parameterSent() when the setting is not known.
std::string settingSent(std::string_view label, std::string_view shown);
// The rows that open every log, whenever it starts: the program and its version, the port and
// whether it is connected, and the unit with its lot date once one is identified.
std::string program(std::string_view nameAndVersion); // "program: Orvane 1.0.0"
std::string port(int port, bool connected);           // "port 1 (connected)"
std::string lot(std::string_view lotCaption);         // "LOT: 2024-03-21", the window's caption
inline constexpr std::string_view kWrite = "write";
inline constexpr std::string_view kSwitch = "switch";

} // namespace datalogevent

} // namespace logic
