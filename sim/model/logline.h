#pragma once

#include "model/hostframer.h"

#include <string>
#include <string_view>

namespace ecusim {

// One line of the log of what the tool sent, without the line end:
//   <seconds since start> <kind> <bytes> checksum=<ok|bad(want XX)|-> <outcome>
// kind: connect, write, switch, command (other codes), parameter, unknown (0xAA then no known
// kind), garbage (bytes before a frame start), incomplete (a frame cut off).
std::string logLine(double atMs, const HostFramer::Piece &piece, std::string_view outcome);

} // namespace ecusim
