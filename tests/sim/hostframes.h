#pragma once

#include "protocol/frames.h"

// A parameter frame as the tool would send it, built from its parts rather than from an
// image, so a test can also make frames the tool never would (a width of 3, say).
inline protocol::HostFrame parameter(int width, int position, int first, int second)
{
    protocol::HostFrame f{0xAA,
                          static_cast<std::uint8_t>(width),
                          static_cast<std::uint8_t>(position),
                          static_cast<std::uint8_t>(first),
                          static_cast<std::uint8_t>(second),
                          0};
    f[5] = protocol::checksum(f);
    return f;
}
