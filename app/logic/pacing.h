#pragma once

#include "logic/linkstate.h"
#include "protocol/frames.h"

#include <optional>

namespace logic {

// Positions the pacing step looks at after each accepted ECU frame.
inline constexpr int kLastPacedPosition = 59;

struct OutgoingParameter
{
    int position = 0;
    protocol::HostFrame frame{};
};

// The lowest pending position 0 to 59 and its parameter frame (width from modelCode, the
// position's two image bytes, the checksum). Nothing when none is pending. The flag stays set:
// the caller clears it once the frame was handed to an open port, so that a write the link
// could not take is still sent after the next connect. The caller also enables Cmd_Write and
// disables Cmd_46.
std::optional<OutgoingParameter> nextParameter(const LinkState &state);

// The same, with the position's flag cleared at once.
std::optional<OutgoingParameter> takeNextParameter(LinkState &state);

} // namespace logic
