/*
 * Two warning checks. One compares the speeds behind a frame's two RPM words; the other measures
 * how far a staged slider value lies from the unit's last report for that editor.
 */
#include "logic/plausibility.h"

#include "logic/linkstate.h"
#include "protocol/models.h"

#include <cstdlib>

namespace logic {

std::optional<RpmInversion> ratedAboveMax(EcuFrame frame, int modelCode)
{
    const int m = protocol::word(frame, 22, 21);
    const int r = protocol::word(frame, 24, 23);
    // A word of 0 reports no speed (the caption shows none).
    if (m == 0 || r == 0 || (!protocol::isAirFuel(modelCode) && !protocol::isIgnition(modelCode)))
        return std::nullopt;
    const double maxRpm = protocol::speedFromPeriod(modelCode, m);
    const double ratedRpm = protocol::speedFromPeriod(modelCode, r);
    // Written as a negated greater-than, so equal speeds and NaN both give nothing.
    if (!(ratedRpm > maxRpm))
        return std::nullopt;
    return RpmInversion{ratedRpm, maxRpm};
}

bool farFromReported(const LinkState &state, Editor e, std::int32_t staged, std::int32_t max)
{
    const auto &reported = state.reportedSlider[static_cast<std::size_t>(focusSlot(e))];
    if (!reported || max <= 0)
        return false;
    // Done in 64 bits so the difference of two 32-bit values cannot overflow. Doubling the
    // distance avoids halving max: with max 100, a distance of 51 warns but 50 does not.
    const std::int64_t distance = std::llabs(std::int64_t{staged} - *reported);
    return 2 * distance > std::int64_t{max};
}

} // namespace logic
