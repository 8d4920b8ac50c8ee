#pragma once

#include "logic/linkstate.h"
#include "protocol/frames.h"

#include <chrono>
#include <optional>

namespace logic {

// Positions the pacing step looks at after each accepted ECU frame.
inline constexpr int kLastPacedPosition = 59;

// One ECU frame on the line. The ECU takes one parameter frame per frame it sends, so two
// parameter frames never leave closer together than this, however many received frames
// waited to be read after a stall.
inline constexpr std::chrono::nanoseconds kParameterSpacing =
    std::chrono::duration_cast<std::chrono::nanoseconds>(protocol::kByteTime *
                                                         protocol::kEcuFrameSize);

struct OutgoingParameter
{
    int position = 0;
    protocol::HostFrame frame{};
};

// The lowest pending position 0 to 59 and its parameter frame (width from modelCode, the
// position's two image bytes, the checksum). Nothing when none is pending. The flag stays set.
std::optional<OutgoingParameter> nextParameter(const LinkState &state);

// What the pacing does after an accepted ECU frame, or when the time it waited for has come.
struct PacingStep
{
    std::optional<OutgoingParameter> send; // hand this to the port
    // Nothing may leave before this time (steady clock): ask again then.
    std::optional<std::chrono::nanoseconds> askAgainAt;
};

// An ECU frame was accepted: it allows one parameter frame.
inline void frameAccepted(LinkState &state)
{
    state.parameterDue = true;
}

// At most one parameter frame per accepted ECU frame, never two closer than kParameterSpacing,
// and none from a frame that is already stale: while another whole block waits to be read
// (`blockWaiting`), that block decides. The caller hands `send` to the port and, once the port
// took it, calls parameterLeft; a frame the port did not take stays pending.
PacingStep paceParameters(const LinkState &state, std::chrono::nanoseconds now, bool blockWaiting);

// The parameter frame for `position` left for the ECU at `now`.
void parameterLeft(LinkState &state, int position, std::chrono::nanoseconds now);

} // namespace logic
