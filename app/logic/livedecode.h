#pragma once

#include "logic/ecuframe.h"
#include "logic/editors.h"
#include "logic/linkstate.h"

#include <array>
#include <optional>
#include <string>

namespace logic {

// Colour (&HBBGGRR) of the stepper-motor bars.
inline constexpr std::uint32_t kStepperBarColor = 0xFF6060;

// A stepper-motor bar and its caption: the bar is filled from the left over `fraction`
// (position / 255) of the panel's width.
struct StepperBar
{
    int position = 0;
    std::string caption;
    double fraction = 0.0;
};

// What one live frame shows, in the order it is shown. Gauge values are computed in double
// precision as the host computes them; the gauge keeps the nearest single. The temperatures
// come out of the conversion already single.
struct LiveValues
{
    std::optional<StepperBar> idleStepper;                   // Lab_Sp / PicSp, A/F controllers only
    std::optional<StepperBar> afStepper;                     // Lab_af / PicAf, A/F controllers only
    std::optional<std::array<CylinderBox, 8>> cylinderBoxes; // ignition, unless a box has focus
    std::optional<int> cylinderMask; // ignition: the cylinders in use (b19), focus or not
    double engineSpeed = 0.0;        // MgRpm, r/min
    std::string lotCaption;          // LabLot
    double o2 = 0.0;                 // MgO2, V
    float airTemperature = 0.0f;     // MgAT, degrees Celsius
    double manifoldPressure = 0.0;   // MgMap, kPa
    float coolantTemperature = 0.0f; // MgWT, degrees Celsius
    double throttle = 0.0;           // MgTps, V
};

// The live decode of an identified ECU's frame; the stored parameters follow with readback().
// Throws std::invalid_argument while modelCode is not yet 2, 4 or 6.
LiveValues decodeLive(EcuFrame frame, const LinkState &state);

// 30000000 / modelCode / w15,14, or 0 when b15 is 0 (only the high byte is tested).
double engineSpeed(EcuFrame frame, int modelCode);

// "LOT: 2yyy-mm-dd" from the lot word L (year - 2000 in bits 15..9, month, day).
std::string lotCaption(int lotWord);

} // namespace logic
