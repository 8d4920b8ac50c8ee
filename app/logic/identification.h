#pragma once

#include "logic/ecuframe.h"
#include "logic/editors.h"
#include "logic/linkstate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace logic {

// Where Che(3) goes: between the other boxes on a 6-cylinder controller, in the place of the
// hidden Che(5) on a 4-cylinder one.
enum class Cylinder4BoxPlacement {
    Unchanged,
    BetweenCylinders3And5,
    InPlaceOfCylinder6,
};

// The new Left of Che(3), or nothing for Unchanged.
std::optional<double> cylinder4BoxLeft(Cylinder4BoxPlacement placement, double che2Left,
                                       double che4Left, double che5Left);

// Everything one model byte sets, in the order the window applies it, before the same frame is
// decoded so the editors' ranges are in place when their values are first set.
struct Identification
{
    std::uint8_t modelByte = 0;
    std::string_view modelLine; // LabModel caption
    std::int16_t modelCode = 0;
    std::int32_t baseOffset = 0;
    std::int32_t maxOffset = 0;
    std::int32_t ratedOffset = 0;

    std::array<bool, 8> cylinderBoxShown{};
    // Captions to set; an empty entry keeps the box's caption.
    std::array<std::optional<std::string_view>, 8> cylinderBoxCaption{};
    Cylinder4BoxPlacement cylinder4Box = Cylinder4BoxPlacement::Unchanged;

    bool afGroupShown = false;   // Lab_Sp, Lab_af, PicSp, PicAf and the four A/F editors
    bool idleGroupShown = false; // VSc, HSc_AdLoad, HSc_Base, Lab_AdRPM, Lab_AdLoad, Lab_Base

    // New Max of each editor listed; the others keep theirs.
    struct EditorMax
    {
        Editor editor;
        std::int32_t max;
    };
    std::array<EditorMax, 6> editorMax{};

    bool switchShown = false;
    std::optional<std::string_view> switchCaption; // only when shown

    // A/F controllers only; ignition controllers leave both untouched.
    std::optional<std::string_view> modeText;
    std::optional<bool> tableButtonShown;
};

// The settings for the frame's model byte b1 (reading b2 and b19 where they matter); nothing
// for a byte outside 6, 4, 16 and 14.
std::optional<Identification> identify(EcuFrame frame);

// The model values the decoders and editors read: modelCode, the offsets and, for A/F
// controllers, modeText.
void applyModelValues(const Identification &id, LinkState &state);

} // namespace logic
