#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The variables the link, the receiver, the editors and the window's tools share. The window
// owns one instance for the whole run; a link loss resets only the pending writes 0 to 15 and
// the service mode, everything else survives it.
struct LinkState
{
    static constexpr std::size_t kImageSize = 64;

    // Bytes last staged by the editors, two-byte values high byte first. Never filled from
    // received frames.
    std::array<std::uint8_t, kImageSize> ParamImage{};
    // Position waits to be sent.
    std::array<bool, kImageSize> PendingWrite{};
    // An editor holds the input focus: slots 1 to 11 for the named editors, 33 to 59 for the
    // table cells.
    std::array<bool, kImageSize> EditFocus{};

    std::int16_t ModelCode = 0; // 6, 4 or 2 once identified
    std::int32_t BaseOffset = 0;
    std::int32_t MaxOffset = 0;
    std::int32_t RatedOffset = 0;
    std::string ModeText; // "Idle " or "Turbo "

    bool ServiceMode = false;
    bool TableRequested = false;
    std::vector<std::uint8_t> TableFrame; // empty until the first table frame

    // What a link loss and a failed connect forget.
    void resetOnLinkLoss()
    {
        for (std::size_t p = 0; p < 16; ++p)
            PendingWrite[p] = false;
        ServiceMode = false;
    }
};
