/*
 * Turns an ECU frame's model byte into the settings the window and the link need for that
 * controller. identify looks the byte up through protocol::modelByByte. It then fills in the
 * offsets, the visibility and captions of the cylinder boxes, the slider maxima and the state of
 * the command buttons for one of three families: byte 6, byte 4, and every other known byte as an
 * A/F controller whose frame byte 19 picks idle or turbo. applyModelValues copies the decoding
 * values into LinkState, and che3Left works out where Che(3) moves.
 */
#include "link/identification.h"

#include "protocol/models.h"

namespace logic {

std::optional<double> che3Left(Che3Placement placement, double che2Left, double che4Left,
                               double che5Left)
{
    // Only the midpoint case computes anything: lefts of 100 and 300 give 200. LeftOfChe5 returns
    // che5Left unchanged.
    switch (placement) {
    case Che3Placement::MidpointOfChe2AndChe4Lefts:
        return (che2Left + che4Left) / 2;
    case Che3Placement::LeftOfChe5:
        return che5Left;
    case Che3Placement::Unchanged:
        break;
    }
    return std::nullopt;
}

std::optional<Identification> identify(EcuFrame frame)
{
    const auto model = protocol::modelByByte(frame[1]);
    // An unknown model byte yields nothing, so no setting is touched for that frame.
    if (!model)
        return std::nullopt;

    Identification id;
    id.modelByte = model->modelByte;
    id.modelLine = model->modelLine;
    id.ModelCode = model->modelCode;

    // Byte 6 shows all eight boxes and captions the fourth "E Cyl"; frame byte 2 equal to 3 shows
    // the button that switches to four cylinders.
    if (model->modelByte == 6) {
        id.BaseOffset = 38400;
        id.MaxOffset = 833;
        id.RatedOffset = 833;
        id.cylinderBoxShown.fill(true);
        id.cylinderBoxCaption[3] = "E Cyl";
        id.che3Placement = Che3Placement::MidpointOfChe2AndChe4Lefts;
        id.afGroupShown = false;
        id.idleGroupShown = true;
        id.editorMax = {{{Editor::HSc_MaxRPM, 4167},
                         {Editor::HSc_RatedRPM, 4167},
                         {Editor::VSc, 300},
                         {Editor::HSc_AdLoad, 20},
                         {Editor::HSc_Dwell, 500},
                         {Editor::HSc_Base, 5000}}};
        id.cmd46Shown = frame[2] == 3;
        if (id.cmd46Shown)
            id.cmd46Caption = "Change To 4 Cly";
        return id;
    }

    if (model->modelByte == 4) {
        id.BaseOffset = 24832;
        id.MaxOffset = 833;
        id.RatedOffset = 833;
        // Byte 4 hides boxes 4 and 5 (counting from zero), and Che(3) takes Che(5)'s place; the
        // switch button shows only when byte 2 is 2.
        id.cylinderBoxShown = {true, true, true, true, false, false, true, true};
        id.cylinderBoxCaption[0] = "B Cyl";
        id.cylinderBoxCaption[1] = "C Cyl";
        id.cylinderBoxCaption[2] = "D Cyl";
        id.cylinderBoxCaption[3] = "A Cyl";
        id.che3Placement = Che3Placement::LeftOfChe5;
        id.afGroupShown = false;
        id.idleGroupShown = true;
        id.editorMax = {{{Editor::HSc_MaxRPM, 4167},
                         {Editor::HSc_RatedRPM, 4167},
                         {Editor::VSc, 300},
                         {Editor::HSc_AdLoad, 16},
                         {Editor::HSc_Dwell, 500},
                         {Editor::HSc_Base, 5000}}};
        id.cmd46Shown = frame[2] == 2;
        if (id.cmd46Shown)
            id.cmd46Caption = "Change To 6 Cly";
        return id;
    }

    // A/F controllers (16 and 14): the mode byte b19 picks idle or turbo.
    id.BaseOffset = 38400;
    // Any known model byte other than 6 and 4 takes this path.
    id.MaxOffset = 2000;
    id.RatedOffset = 2142;
    id.cylinderBoxShown.fill(false);
    id.afGroupShown = true;
    id.editorMax = {{{Editor::HSc_MaxRPM, 8240},
                     {Editor::HSc_RatedRPM, 8240},
                     {Editor::VSc, 254},
                     {Editor::HSc_AdLoad, 255},
                     {Editor::HSc_Dwell, 90},
                     {Editor::HSc_Base, 200}}};
    const std::uint8_t mode = frame[19];
    // Only 255 and 251 mean idle, and 251 also offers the switch to turbo. Any other value, 0 for
    // example, is turbo: the idle group is hidden and cmdTb is shown.
    if (mode == 255) {
        id.ModeText = "Idle ";
        id.cmdTbShown = false;
        id.cmd46Shown = false;
        id.idleGroupShown = true;
    } else if (mode == 251) {
        id.ModeText = "Idle ";
        id.cmdTbShown = false;
        id.cmd46Shown = true;
        id.cmd46Caption = "Change To Turbo";
        id.idleGroupShown = true;
    } else {
        id.ModeText = "Turbo ";
        id.cmdTbShown = true;
        id.cmd46Shown = true;
        id.cmd46Caption = "Change To Idle";
        id.idleGroupShown = false;
    }
    return id;
}

void applyModelValues(const Identification &id, LinkState &state)
{
    // Copies only the values used for decoding; visibility, captions and slider maxima are left to
    // the caller.
    state.ModelCode = id.ModelCode;
    state.BaseOffset = id.BaseOffset;
    state.MaxOffset = id.MaxOffset;
    state.RatedOffset = id.RatedOffset;
    // Only the A/F path sets ModeText, so after byte 6 or 4 the state keeps whatever ModeText it
    // had before.
    if (id.ModeText)
        state.ModeText = std::string(*id.ModeText);
}

} // namespace logic
