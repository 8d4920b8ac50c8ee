#pragma once

#include "logic/tachometer.h"
#include "protocol/frames.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The variables the link, the receiver, the editors and the window's tools share. The window
// owns one instance for the whole run; a link loss resets only the pending writes 0 to 15, the
// service mode and which unit is identified, everything else survives it.
struct LinkState
{
    static constexpr std::size_t kImageSize = protocol::kImageSize;

    // Bytes last staged by the editors, two-byte values high byte first. Never filled from
    // received frames.
    std::array<std::uint8_t, kImageSize> ParamImage{};
    // Position waits to be sent.
    std::array<bool, kImageSize> PendingWrite{};
    // An editor holds the input focus: slots 1 to 11 for the named editors, 33 to 59 for the
    // table cells.
    std::array<bool, kImageSize> editFocus{};
    // The slider value each editor's read-back last gave, in the editors' focus slots: what
    // the unit reports, whether or not the slider was free to take it. Forgotten with the unit.
    std::array<std::optional<std::int32_t>, kImageSize> reportedSlider{};

    std::int16_t modelCode = 0; // 6, 4 or 2 once identified
    std::int32_t baseOffset = 0;
    std::int32_t maxOffset = 0;
    std::int32_t ratedOffset = 0;
    std::string modeText; // "Idle " or "Turbo "
    // The Max the identification gives the Max RPM and Rated RPM sliders (the form's until
    // then); the readback measures their values back from it.
    std::int32_t maxRpmSliderMax = 4167;
    std::int32_t ratedRpmSliderMax = 4167;

    // The tachometer's scale as the receiver last assigned it to the gauge; read from the gauge
    // when the window starts.
    logic::GaugeScale tachometer;

    bool serviceMode = false;
    bool tableRequested = false;
    std::vector<std::uint8_t> tableFrame; // empty until the first table frame

    // The ECU is identified: the model values above describe it and the editor panel Pic1
    // shows, following this flag. Until then each live frame is offered to the identification.
    bool identified = false;
    // Counts the times the identified unit was forgotten. A decode that let pending events run
    // compares it with the value it started with: a link loss or the switch meanwhile means
    // its frame no longer describes the unit on the line.
    std::uint64_t unitGeneration = 0;

    // Parameter frames went to the ECU since the last Write left for it: what the ECU runs with
    // may not be stored in it, and closing now would lose it at the next power-off. A link loss
    // keeps it: the ECU usually stays powered and keeps running the changes.
    bool unstoredChanges = false;

    // Pacing: when the last parameter frame left (on the caller's steady clock), and whether an
    // ECU frame was accepted since, which allows the next one.
    std::optional<std::chrono::nanoseconds> lastParameterAt;
    bool parameterDue = false;

    // A link loss, a failed connect or the 4/6 (Idle/Turbo) switch: the next live frame
    // identifies the ECU anew, and a decode under way goes no further.
    void forgetUnit()
    {
        identified = false;
        reportedSlider = {};
        ++unitGeneration;
    }

    // A parameter frame went on the wire.
    void parameterSent() { unstoredChanges = true; }
    // The write command went on the wire: the ECU stores what it runs with.
    void writeSent() { unstoredChanges = false; }

    // What a link loss and a failed connect forget. The unstored changes stay: the ECU kept
    // them or dropped them with the link, and the tool cannot tell which, so it assumes the
    // ECU still runs them unstored.
    void resetOnLinkLoss()
    {
        for (std::size_t p = 0; p < 16; ++p)
            PendingWrite[p] = false;
        serviceMode = false;
        forgetUnit();
    }
};
