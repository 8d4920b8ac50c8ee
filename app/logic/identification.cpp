/*
 * Turns the model byte of an ECU frame into the screen and range settings for that model, and
 * copies the model values into the shared link state. identify looks the byte up through
 * protocol::modelByByte and fills an Identification in one of three ways: byte 6, byte 4, or the
 * A/F branch for any other known byte, where b19 picks idle or turbo. applyModelValues then moves
 * modelCode, the offsets and any mode text into LinkState. cylinder4BoxLeft works out where box
 * Che(3) goes for the placement identify chose.
 */
#include "logic/identification.h"

#include "protocol/models.h"

namespace logic {

// BetweenCylinders3And5 puts the box midway between its neighbours: Che(2) at 100 and Che(4) at
// 300 give 200. InPlaceOfCylinder6 takes Che(5)'s Left. Unchanged leaves the switch and gives
// nothing.
std::optional<double> cylinder4BoxLeft(Cylinder4BoxPlacement placement, double che2Left,
                                       double che4Left, double che5Left)
{
    switch (placement) {
    case Cylinder4BoxPlacement::BetweenCylinders3And5:
        return (che2Left + che4Left) / 2;
    case Cylinder4BoxPlacement::InPlaceOfCylinder6:
        return che5Left;
    case Cylinder4BoxPlacement::Unchanged:
        break;
    }
    return std::nullopt;
}

std::optional<Identification> identify(EcuFrame frame)
{
    // Only b1 picks the branch. An unknown byte returns before anything is filled.
    const auto model = protocol::modelByByte(frame[1]);
    if (!model)
        return std::nullopt;

    Identification id;
    id.modelByte = model->modelByte;
    id.modelLine = model->modelLine;
    id.modelCode = model->modelCode;

    // The branch is chosen by the table's modelByte, not by modelCode.
    if (model->modelByte == 6) {
        id.baseOffset = 38400;
        id.maxOffset = 833;
        id.ratedOffset = 833;
        id.cylinderBoxShown.fill(true);
        // All eight boxes are shown. Only caption 3 is replaced; the other entries stay empty, so
        // those boxes keep their captions.
        id.cylinderBoxCaption[3] = kCylinderBoxMeaning[3];
        id.cylinder4Box = Cylinder4BoxPlacement::BetweenCylinders3And5;
        id.afGroupShown = false;
        id.idleGroupShown = true;
        id.editorMax = {{{Editor::MaxRpm, 4167},
                         {Editor::RatedRpm, 4167},
                         {Editor::AdRpm, 300},
                         {Editor::AdLoad, 20},
                         {Editor::Dwell, 500},
                         {Editor::Base, 5000}}};
        // The switch shows on this model only when b2 is 3. Otherwise switchCaption stays empty.
        id.switchShown = frame[2] == 3;
        if (id.switchShown)
            id.switchCaption = "Change To 4 Cly";
        return id;
    }

    if (model->modelByte == 4) {
        id.baseOffset = 24832;
        id.maxOffset = 833;
        id.ratedOffset = 833;
        // Boxes 4 and 5 are hidden. Box 3 takes caption 5, and InPlaceOfCylinder6 moves it to the
        // hidden box's place.
        id.cylinderBoxShown = {true, true, true, true, false, false, true, true};
        for (std::size_t i = 0; i < 3; ++i)
            id.cylinderBoxCaption[i] = kCylinderBoxMeaning[i];
        id.cylinderBoxCaption[3] = kCylinderBoxMeaning[5];
        id.cylinder4Box = Cylinder4BoxPlacement::InPlaceOfCylinder6;
        id.afGroupShown = false;
        id.idleGroupShown = true;
        id.editorMax = {{{Editor::MaxRpm, 4167},
                         {Editor::RatedRpm, 4167},
                         {Editor::AdRpm, 300},
                         {Editor::AdLoad, 16},
                         {Editor::Dwell, 500},
                         {Editor::Base, 5000}}};
        // The switch shows here only when b2 is 2.
        id.switchShown = frame[2] == 2;
        if (id.switchShown)
            id.switchCaption = "Change To 6 Cly";
        // Both ignition branches return before modeText and tableButtonShown are set, so those
        // stay empty.
        return id;
    }

    // A/F controllers (16 and 14): the mode byte b19 picks idle or turbo.
    id.baseOffset = 38400;
    id.maxOffset = 2000;
    id.ratedOffset = 2142;
    id.cylinderBoxShown.fill(false);
    id.afGroupShown = true;
    id.editorMax = {{{Editor::MaxRpm, 8240},
                     {Editor::RatedRpm, 8240},
                     {Editor::AdRpm, 254},
                     {Editor::AdLoad, 255},
                     {Editor::Dwell, 90},
                     {Editor::Base, 200}}};
    const std::uint8_t mode = frame[19];
    // A mode of 255 gives idle with no switch, and 251 gives idle with a switch to turbo. Any
    // other value, for example 0, gives turbo with the table button and a switch to idle.
    if (mode == 255) {
        id.modeText = "Idle ";
        id.tableButtonShown = false;
        id.switchShown = false;
        id.idleGroupShown = true;
    } else if (mode == 251) {
        id.modeText = "Idle ";
        id.tableButtonShown = false;
        id.switchShown = true;
        id.switchCaption = "Change To Turbo";
        id.idleGroupShown = true;
    } else {
        id.modeText = "Turbo ";
        id.tableButtonShown = true;
        id.switchShown = true;
        id.switchCaption = "Change To Idle";
        id.idleGroupShown = false;
    }
    return id;
}

void applyModelValues(const Identification &id, LinkState &state)
{
    state.modelCode = id.modelCode;
    state.baseOffset = id.baseOffset;
    state.maxOffset = id.maxOffset;
    state.ratedOffset = id.ratedOffset;
    // An ignition identification has no modeText, so the state keeps whatever mode text it held
    // before.
    if (id.modeText)
        state.modeText = std::string(*id.modeText);
}

} // namespace logic
