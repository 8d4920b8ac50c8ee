#pragma once

#include "link/ecuframe.h"
#include "link/editors.h"
#include "link/linkstate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace logic {

// Where Che(3) goes: between the other boxes on a 6-cylinder controller, in the place of the
// hidden Che(5) on a 4-cylinder one.
enum class Che3Placement {
    Unchanged,
    MidpointOfChe2AndChe4Lefts,
    LeftOfChe5,
};

// The new Left of Che(3), or nothing for Unchanged.
std::optional<double> che3Left(Che3Placement placement, double che2Left, double che4Left,
                               double che5Left);

// Everything one model byte sets, in the order the window applies it, before the same frame is
// decoded so the editors' ranges are in place when their values are first set.
struct Identification
{
    std::uint8_t modelByte = 0;
    std::string_view modelLine; // LabModel caption
    std::int16_t ModelCode = 0;
    std::int32_t BaseOffset = 0;
    std::int32_t MaxOffset = 0;
    std::int32_t RatedOffset = 0;

    std::array<bool, 8> cylinderBoxShown{};
    // Captions to set; an empty entry keeps the box's caption.
    std::array<std::optional<std::string_view>, 8> cylinderBoxCaption{};
    Che3Placement che3Placement = Che3Placement::Unchanged;

    bool afGroupShown = false;   // Lab_Sp, Lab_af, PicSp, PicAf and the four A/F editors
    bool idleGroupShown = false; // VSc, HSc_AdLoad, HSc_Base, Lab_AdRPM, Lab_AdLoad, Lab_Base

    // New Max of each editor listed; the others keep theirs.
    struct EditorMax
    {
        Editor editor;
        std::int32_t max;
    };
    std::array<EditorMax, 6> editorMax{};

    bool cmd46Shown = false;
    std::optional<std::string_view> cmd46Caption; // only when shown

    // A/F controllers only; ignition controllers leave both untouched.
    std::optional<std::string_view> ModeText;
    std::optional<bool> cmdTbShown;
};

// The settings for the frame's model byte b1 (reading b2 and b19 where they matter); nothing
// for a byte outside 6, 4, 16 and 14.
std::optional<Identification> identify(EcuFrame frame);

// The model values the decoders and editors read: ModelCode, the offsets and, for A/F
// controllers, ModeText.
void applyModelValues(const Identification &id, LinkState &state);

} // namespace logic
