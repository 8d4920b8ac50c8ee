#pragma once

#include "model/ecu.h"
#include "model/stream.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ecusim {

struct Options
{
    UnitConfig unit;
    StreamPlan stream;
    std::string link;   // also make this a symbolic link to the pseudo-terminal
    std::string device; // use this serial device instead of a pseudo-terminal
    std::string logFile;
    std::string flashFile;
    // Frames wait until the tool has read what came before (pseudo-terminal only).
    bool readerPaced = false;
    // Plays the received side of this line capture instead of simulating a unit.
    std::string replayFile;
    double replaySpeed = 1.0; // times are divided by it
    bool replayLoop = false;
    bool help = false;
};

struct ParseResult
{
    std::optional<Options> options; // set when the arguments are good
    std::string error;              // otherwise what is wrong, naming the option
};

// Arguments without the program name. "--name value" and "--name=value" both work; a later
// occurrence of an option overrides an earlier one.
ParseResult parseOptions(std::span<const std::string_view> args);

std::string helpText();

} // namespace ecusim
