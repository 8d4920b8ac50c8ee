#pragma once

#include "logic/linkstate.h"
#include "protocol/frames.h"

#include <string_view>

namespace logic {

inline constexpr std::string_view kTurboCaption = "Turbo";
inline constexpr std::string_view kMainCaption = "Main";

// Cmd_46: the switch command, AA 55 48 07 0D 5B.
inline protocol::HostFrame switchFrame()
{
    return protocol::commandFrame(protocol::kCmdSwitch);
}

// What a Cmd_TB click does to the window.
struct TurboButtonClick
{
    bool tableShown = false;    // show Pic2, or hide it
    bool disableButton = false; // until the next table frame enables it again
    std::string_view caption;   // the button's new caption
    bool staged = false;        // position 12 = 252 staged and pending, tableRequested set
};

// A click on Cmd_TB with its current caption: "Turbo" on an A/F controller opens the table
// and asks the ECU for table frames; anything else goes back to the editors.
TurboButtonClick turboButtonClick(LinkState &state, std::string_view caption);

} // namespace logic
