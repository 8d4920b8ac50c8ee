/*
 * Takes the lowest-numbered pending position up to kLastPacedPosition, clears its flag and builds
 * its frame from ModelCode and ParamImage; nullopt when none waits.
 */
#include "link/pacing.h"

namespace logic {

std::optional<OutgoingParameter> takeNextParameter(LinkState &state)
{
    for (int p = 0; p <= kLastPacedPosition; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (!state.PendingWrite[i])
            continue;
        state.PendingWrite[i] = false;
        return OutgoingParameter{p, protocol::parameterFrame(state.ModelCode, p, state.ParamImage)};
    }
    return std::nullopt;
}

} // namespace logic
