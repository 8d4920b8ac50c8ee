#pragma once

#include "model/ecu.h"

#include <string>
#include <string_view>
#include <variant>

namespace ecusim {

// The text a flash file holds:
//   # comment lines
//   unit ign4
//   image 00 5E 01 ... (64 hexadecimal bytes, image positions 0 to 63)
std::string flashText(const FlashContent &content);

// The content, or a message naming what is wrong (with its line number).
std::variant<FlashContent, std::string> parseFlashText(std::string_view text);

} // namespace ecusim
