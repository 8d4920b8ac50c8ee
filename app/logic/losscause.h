#pragma once

namespace logic {

// What reset the link. The link layer reports it, the status line, the calibration tools and the
// datalog each put it in their own words.
enum class LossCause {
    ReplyTimeout,  // no block within the reply time-out
    ReopenFailed,  // the port did not open again after a resynchronising pause
    Framing,       // the line reported a framing error
    InputOverflow, // bytes were lost for want of room in the input buffer
    DeviceLost,    // the device went away under the open port
    Disconnected,  // the technician ended the link (Port → Disconnect)
};

} // namespace logic
