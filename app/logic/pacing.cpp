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

std::optional<OutgoingParameter> takeNextParameter(LinkState &state)
{
    auto next = nextParameter(state);
    if (next)
        state.PendingWrite[static_cast<std::size_t>(next->position)] = false;
    return next;
}

} // namespace logic
