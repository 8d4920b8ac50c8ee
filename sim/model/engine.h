#pragma once

#include "model/ecu.h"

namespace ecusim {

// What the engine's behaviour depends on besides time.
struct EngineTune
{
    double idleRpm = 850;
    double peakRpm = 4000;
    bool turbo = false;     // manifold pressure goes above atmospheric under load
    int idleStepInit = 120; // A/F units: idle stepper rest position
    int idleStepMin = 30;
    int afStepInit = 120; // A/F units: A/F stepper range
    int afStepMin = 40;
    int afStepMax = 180;
};

// The tune a unit's stored parameters give: idle speed and stepper ranges from the image, the
// sweep's peak kept below the rated speed.
EngineTune tuneOf(const Ecu &ecu);

// A warm-up drive: speed sweeps idle -> peak -> idle in a 24 s cycle, the throttle and the
// manifold pressure follow the speed, the O2 sensor switches between lean and rich, the coolant
// warms from 20 to 90 degrees Celsius, the steppers hunt around their rest positions.
// `seconds` counts from power-up; the result depends on nothing else.
LiveValues engineAt(double seconds, const EngineTune &tune);

} // namespace ecusim
