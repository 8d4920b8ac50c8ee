#pragma once

#include "logic/ecuframe.h"
#include "logic/editors.h"

#include <cstdint>
#include <optional>

struct LinkState;

// What looks wrong in a calibration without being refused: the editors send what the technician
// sets, and the technician is only warned.
namespace logic {

// Rated RPM and Max RPM in r/min, when the frame reports a Rated RPM above the Max RPM.
struct RpmInversion
{
    double ratedRpm = 0;
    double maxRpm = 0;
};
std::optional<RpmInversion> ratedAboveMax(EcuFrame frame, int modelCode);

// Whether a value staged from an editor whose slider runs from 0 to `max` lies more than half
// that range away from what the unit last reported for it. False while the unit reported
// nothing for the editor on this link.
bool farFromReported(const LinkState &state, Editor e, std::int32_t staged, std::int32_t max);

} // namespace logic
