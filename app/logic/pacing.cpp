/*
 * Decides which staged parameter goes out next. An accepted frame sets parameterDue, and
 * paceParameters picks the lowest pending position once it is due and spaced. parameterLeft then
 * clears that position's pending bit and the due flag, and records the send time.
 */
#include "logic/pacing.h"

namespace logic {

std::optional<OutgoingParameter> nextParameter(const LinkState &state)
{
    for (int p = 0; p <= kLastPacedPosition; ++p) {
        if (state.PendingWrite[static_cast<std::size_t>(p)])
            return OutgoingParameter{
                p, protocol::parameterFrame(state.modelCode, p, state.ParamImage)};
    }
    return std::nullopt;
}

PacingStep paceParameters(const LinkState &state, std::chrono::nanoseconds now, bool blockWaiting)
{
    if (!state.parameterDue || blockWaiting)
        return {};
    auto next = nextParameter(state);
    if (!next)
        return {};
    // When this is too soon after the last send, nothing goes, and the caller is told to ask again
    // exactly kParameterSpacing after that send.
    if (state.lastParameterAt && now - *state.lastParameterAt < kParameterSpacing)
        return {std::nullopt, *state.lastParameterAt + kParameterSpacing};
    return {std::move(next), std::nullopt};
}

void parameterLeft(LinkState &state, int position, std::chrono::nanoseconds now)
{
    state.PendingWrite[static_cast<std::size_t>(position)] = false;
    state.lastParameterAt = now;
    state.parameterDue = false;
}

} // namespace logic
