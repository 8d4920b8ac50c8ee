#pragma once

// What the charts make of the link's events and of the cylinder mask: the marker an event row of
// a datalog (or the same event live) draws, with a parameter named as the window names the
// setting, and the mask drawn as one on/off lane per cylinder.

#include "logic/charthistory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace logic {

// A parameter frame's position and value as a technician reads them, for a unit with this model
// byte: "Ad/RPM = 101", "Max RPM = 6500.0 (r/min)", "Cylinders = A, B, C, D". "parameter 3 =
// 613", as the datalog writes it, when the unit is not known or the position is no setting of it.
std::string describeParameter(std::optional<std::uint8_t> modelByte, int position, int value);

// The model byte of the unit whose model line this is ("Model: VR-606 (Ignition)").
std::optional<std::uint8_t> modelByteOfLine(std::string_view modelLine);

// Turns the event column's words (logic::datalogevent) into markers, in the order they
// happened: a model line names the unit whose parameters follow.
class ChartEventReader
{
public:
    ChartEvent read(double time, std::string_view text);

private:
    std::optional<std::uint8_t> m_modelByte;
};

// The unit of a live frame.
ChartUnit chartUnitOf(std::span<const std::uint8_t> liveFrame);

// The cylinder lanes, A to F from the top.
inline constexpr std::size_t kCylinderLanes = 6;
inline constexpr std::array<char, kCylinderLanes> kCylinderLaneNames{'A', 'B', 'C', 'D', 'E', 'F'};

// Which bit of the cylinder mask each lane reads on a unit with this model byte, as its boxes
// are captioned; nothing for a cylinder the unit has not (E and F of a four-cylinder unit). A
// unit that is not known, or no ignition unit, reads as a six-cylinder one.
std::array<std::optional<int>, kCylinderLanes>
cylinderLaneBits(std::optional<std::uint8_t> modelByte);

// Where a lane's line runs on the mask's strip, whose value axis reaches from 0 to
// kCylinderLanes: lane A at the top, each lane one high, "on" above its middle and "off" below.
double laneLevel(std::size_t lane, bool on);

// The points that draw a lane over `range` (as decimate() draws a column): on or off by the
// mask of each sample and the bits of the unit met last before it (the history's unit events;
// `modelByte` before the first); a break where there is no mask or the unit has no such
// cylinder.
std::vector<ChartPoint> decimateLane(const ChartHistory &history, std::size_t lane,
                                     std::optional<std::uint8_t> modelByte, TimeRange range,
                                     int columns);

} // namespace logic
